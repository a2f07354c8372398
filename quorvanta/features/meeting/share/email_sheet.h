#pragma once
// E-mailing the recap and the PDF of the minutes to the meeting's participants: a sheet lists them
// with their addresses, lets the user add or change one, and sends only on request.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include "core/bound_task.h"
#include "features/people/person_actions_sheet.h"  // PersonRef, editPersonEmail

class DetailHost;
class QLabel;
class QVBoxLayout;

namespace ui {
class Button;
}

// The sheet's content; its sheet closes with true (send) or false (not now).
class CollectEmailsSheet : public QWidget {
  Q_OBJECT
 public:
  CollectEmailsSheet(QString meetingId, const QList<QJsonObject>& participants, QWidget* parent = nullptr);

 private:
  friend class CollectEmailsSheetTestPeer;

  struct State {
    QString meetingId;
    QList<PersonRef> rows;  // each participant's "person"
  };

 private:
  // At least one participant has an address (blanks are no address).
  bool _anyEmail() const;
  // Edits one person's address, then reloads the participants.
  BoundTask<> _addEmail(PersonRef person);
  void refresh();
  void setRows(const QList<QJsonObject>& participants);

  State _state;
  QLabel* _heading;
  QLabel* _line;
  ui::Button* _notNow;
  ui::Button* _send;
  QVBoxLayout* _rowColumn;
};

QCoro::Task<> emailAttendees(DetailHost* host);
