#pragma once
// The tests' way to the controls of the home list's cards: the card that opens, and its close
// button.

#include "features/home/home_cards.h"

class HomeCardsTestPeer {
 public:
  static ui::Card* card(const TipCard* tip) { return tip->_card; }
  static ui::IconButton* closeButton(const TipCard* tip) { return tip->_close; }
  static ui::Card* card(const SignInCard* signIn) { return signIn->_card; }
  static ui::IconButton* closeButton(const SignInCard* signIn) { return signIn->_close; }
};
