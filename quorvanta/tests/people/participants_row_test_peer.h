#pragma once
// The tests' way into a meeting's participants row: the participants it loaded, its chips, and
// the "add somebody" flow.

#include "features/people/participants_sheet.h"

class ParticipantsRowTestPeer {
 public:
  static const std::optional<QList<MeetingParticipant>>& participants(const ParticipantsRow* row) {
    return row->_state.participants;
  }
  static QList<ParticipantChip> chips(const ParticipantsRow* row) { return row->_chips(); }
  static QCoro::Task<> add(ParticipantsRow* row) { return row->_add(); }
  static QCoro::Task<> personSheet(ParticipantsRow* row, MeetingParticipant participant) {
    return row->_personSheet(std::move(participant));
  }
};
