/*
 * Opens the request's files in order, throwing at the first that fails; the text is copied only
 * without files.
 */
#include "features/tasks/share_text_sheet.h"

#include <stdexcept>

QCoro::Task<> openShareSheet(QWidget*, ShareRequest request) {
  Share& share = Share::instance();
  for (const QString& file : request.files)
    if (!co_await share.openFile(file)) throw std::runtime_error("The file could not be shared");
  if (request.files.isEmpty()) share.copyText(request.text);
}
