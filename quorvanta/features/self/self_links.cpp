#include "features/self/self_links.h"

#include "features/recording/recording_screen.h"

// The meeting feature's matcher of related ideas.
QList<QJsonObject> relatedIdeas(const QList<QJsonObject>& ideas, const QJsonObject& idea);

QCoro::Task<> openNotePage(Navigator*, QString) {
  // The meeting screen is not reachable from here yet: nothing opens.
  co_return;
}

QCoro::Task<bool> recordSelfNote(Navigator* navigator) {
  if (!navigator) co_return false;
  RecordingScreenOptions options;
  options.selfMode = true;
  const std::optional<QVariant> result = co_await openRecordingScreen(navigator, options);
  co_return result && result->toBool();
}

QList<QJsonObject> relatedIdeasOf(const QList<QJsonObject>& ideas, const QJsonObject& idea) {
  return relatedIdeas(ideas, idea);
}

void showSelfWidgetPromo(QWidget*) {
  // The widget promotion sheet belongs to the home screen's one-time sheets, not reachable here yet.
}
