#pragma once
// The participants row of a meeting's minutes, with the sheets it opens: one chip per speaker
// label of the transcript and one per participant bound to no such label, a button to add
// somebody who did not speak, and from the chips the sheets that confirm a voice-matched name,
// rename a speaker, open a person's page, edit the person or remove them from the meeting.
//
// The meeting screen owns the speaker names and passes them as callbacks; the row owns the list of
// participants, which it loads from the service and reloads after its own actions:
//
//   ParticipantsRow::Speakers speakers{labels, nameOf, colorOf, isAutoLabel};
//   _participants = new ParticipantsRow(meetingId, speakers, onRename, onConfirm);
//   _participants->setSpeakers(newSpeakers);       // after the meeting changed
//   co_await _participants->reload();              // after a name was saved

#include <QColor>
#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/bound_task.h"
#include "features/people/people_model.h"

class QLabel;
class FlowLayout;
class Navigator;
namespace ui {
class Button;
}

class ParticipantsRow : public QWidget {
  Q_OBJECT
 public:
  // What the meeting screen says about its speaker labels.
  struct Speakers {
    QStringList labels;  // distinct, in order of first appearance
    std::function<std::optional<QString>(const QString&)> nameOf;
    std::function<QColor(const QString&)> colorOf;
    std::function<bool(const QString&)> isAutoLabel;  // named by voice, not yet confirmed
  };
  using OnRename = std::function<void(const QString& label)>;
  using OnConfirm = std::function<QCoro::Task<>(const QString& label)>;

  ParticipantsRow(QString meetingId, Speakers speakers, OnRename onRename, OnConfirm onConfirm,
                  QWidget* parent = nullptr);

  // Loads the meeting's participants again; failures keep what the row shows.
  BoundTask<> reload();
  // The meeting screen's speaker labels and names changed.
  void setSpeakers(Speakers speakers);

 private:
  friend class ParticipantsRowTestPeer;

  struct State {
    QString meetingId;
    Speakers speakers;
    std::optional<QList<MeetingParticipant>> participants;  // none until the first answer
  };

 private:
  // The chips in their order: speaker labels first, then participants bound to none.
  QList<ParticipantChip> _chips() const;
  void refresh();
  // Tapping a chip (by its position in _chips()).
  BoundTask<> _tapChip(int index);
  BoundTask<> _add();
  BoundTask<> _confirmSheet(QString label, QString name);
  BoundTask<> _speakerActionSheet(QString label, MeetingParticipant participant);
  BoundTask<> _personSheet(MeetingParticipant participant);
  BoundTask<> _remove(PersonRef person);
  void _openPersonPage(PersonRef person);
  // Opens a person's page and loads the row again once it has closed.
  BoundTask<> _visitPerson(Navigator* navigator, PersonRef person);

  State _state;
  OnRename _onRename;
  OnConfirm _onConfirm;

  QLabel* _heading = nullptr;
  QLabel* _hint = nullptr;
  FlowLayout* _flow = nullptr;
  QList<QWidget*> _chipWidgets;
  ui::Button* _addButton = nullptr;
};
