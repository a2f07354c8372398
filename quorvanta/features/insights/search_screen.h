#pragma once
// Search across all of the user's meetings: titles, minutes and transcripts. The query goes to the
// service 350 ms after the last keystroke; an answer for a text the field no longer holds is
// dropped.

#include <QJsonObject>
#include <QList>

#include <optional>

#include <qcoro/qcorotask.h>

#include "api/models/meeting.h"
#include "core/bound_task.h"
#include "ui/navigator.h"

class Navigator;
class QLabel;
class QListView;
class QStackedWidget;
class QTimer;
class SearchResultModel;
namespace ui {
class ProgressRing;
class TextField;
}  // namespace ui

// The line under a result: the start date ("d MMM yyyy", local) when it parses, then where the
// hit was found, joined with "  ·  ".
QString searchResultMeta(const qv::SearchHit& result, const QString& localeName);

class SearchScreen : public Page {
  Q_OBJECT
 public:
  explicit SearchScreen(QWidget* parent = nullptr);
  ~SearchScreen() override;

 private:
  friend class SearchScreenTestPeer;

  struct State {
    std::optional<QList<qv::SearchHit>> results;  // none until a search of two characters or more answered
    bool loading = false;
  };

 private:
  void _build();
  void refresh();
  // The text the body shows when there are no result rows (the hint or "nothing found").
  QString _emptyText() const;
  void _onChanged(const QString& text);
  BoundTask<> _run(QString text);
  BoundTask<> _open(int row);

  State _state;

  ui::TextField* _query;
  QTimer* _debounce;
  ui::ProgressRing* _ring;
  QStackedWidget* _body;
  QLabel* _empty;
  QListView* _list;
  SearchResultModel* _model;
};

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openSearchScreen(Navigator* navigator);
