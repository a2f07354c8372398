#include "features/meeting/edit_minutes_screen.h"

// Placeholder until the editor is built: nothing is saved.
QCoro::Task<std::optional<QJsonObject>> openEditMinutesScreen(Navigator*, QString, QJsonObject) {
  co_return std::nullopt;
}
