#include "features/meeting/fix_term_sheet.h"

// Placeholder until the sheet is built: nothing is replaced.
QCoro::Task<int> showFixTermSheet(QWidget*, QString) { co_return 0; }
