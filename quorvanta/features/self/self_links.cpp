#include "features/self/self_links.h"

#include "core/async.h"
#include "core/related_ideas.h"
#include "features/self/self_widget_sheet.h"
#include "features/meeting/detail_screen.h"
#include "features/recording/recording_screen.h"

QCoro::Task<> openNotePage(Navigator* navigator, QString meetingId) {
  if (navigator) co_await openDetailScreen(navigator, std::move(meetingId));
}

QCoro::Task<bool> recordSelfNote(Navigator* navigator) {
  if (!navigator) co_return false;
  RecordingScreenOptions options;
  options.selfMode = true;
  co_return co_await openRecordingScreen(navigator, options) == RecordingOutcome::Saved;
}

QList<QJsonObject> relatedIdeasOf(const QList<QJsonObject>& ideas, const QJsonObject& idea) {
  return relatedIdeas(ideas, idea);
}

void showSelfWidgetPromo(QWidget* anchor) { spawn(showSelfWidgetSheet(anchor)); }
