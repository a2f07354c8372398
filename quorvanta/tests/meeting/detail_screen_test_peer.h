/*
 * Forwards static calls to the members of the `DetailScreen` passed in and keeps nothing itself,
 * so a test drives the live screen and must keep it alive while it uses the references, pointers
 * or tasks it gets back.
 */
#pragma once
// The tests' way into the meeting screen: its state, its own steps (loading, languages, fixes,
// speakers) and the widgets of its views.

#include <QLabel>
#include <QStackedWidget>

#include "features/people/participants_sheet.h"
#include "features/meeting/detail/detail_processing_view.h"
#include "features/meeting/detail/detail_screen.h"
#include "features/meeting/detail/minutes_tab.h"

class DetailScreenTestPeer {
 public:
  // A reference to the screen's own state, not a copy: what a test writes through it changes the
  // screen. `auto&` leaves the type to be deduced from `_state`.
  static auto& state(DetailScreen* screen) { return screen->_state; }
  static void refresh(DetailScreen* screen) { screen->refresh(); }

  // Not a coroutine itself: it passes on the task from `_load()`, so the caller has to await or
  // run that task to see it finish.
  static QCoro::Task<> load(DetailScreen* screen) { return screen->_load(); }
  static QCoro::Task<> pickLanguage(DetailScreen* screen) { return screen->_pickLanguage(); }
  static QCoro::Task<> applyLanguage(DetailScreen* screen, MinutesLanguage language) {
    return screen->_applyLanguage(std::move(language));
  }
  static QCoro::Task<> fixSegment(DetailScreen* screen, int index) { return screen->_fixSegment(index); }
  static QCoro::Task<> fixWords(DetailScreen* screen, int index) { return screen->_fixWords(index); }
  static QCoro::Task<> renameSpeaker(DetailScreen* screen, QString label) {
    return screen->_renameSpeaker(std::move(label));
  }
  static QCoro::Task<> confirmSpeaker(DetailScreen* screen, QString label) {
    return screen->_confirmSpeaker(std::move(label));
  }
  static QCoro::Task<> showThread(DetailScreen* screen) { return screen->_showThread(); }

  static QStackedWidget* views(DetailScreen* screen) { return screen->_views; }
  static ui::AppBar* appBar(DetailScreen* screen) { return screen->_bar; }
  static ui::Tabs* tabs(DetailScreen* screen) { return screen->_tabs; }
  static TranscriptView* transcript(DetailScreen* screen) { return screen->_transcript; }
  static AudioPlayerBar* playerBar(DetailScreen* screen) { return screen->_player; }
  // Reads through `_processing` without a null check, so that view must exist before the call.
  static QLabel* processingHeadline(DetailScreen* screen) { return screen->_processing->_headline; }
  // The list comes back by value, so a test asks again after a change.
  static QStringList minutesTexts(DetailScreen* screen) { return screen->_minutesTab->_texts(); }
  static MinutesTab* minutesTab(DetailScreen* screen) { return screen->_minutesTab; }
  static ParticipantsRow* participants(DetailScreen* screen) { return screen->_participants; }
};
