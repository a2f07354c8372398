#pragma once
// The tests' way into the sign-in gate: the problem it shows, whether Retry is deciding, its form,
// and Retry itself.

#include "features/auth/sign_in_gate_screen.h"

class SignInGateScreenTestPeer {
 public:
  static bool busy(const SignInGateScreen* gate) { return gate->_state.busy; }
  static bool offline(const SignInGateScreen* gate) { return gate->_state.problem != SignInGateScreen::Problem::None; }
  static SignInGateScreen::Problem problem(const SignInGateScreen* gate) { return gate->_state.problem; }
  static SignInMethods* form(const SignInGateScreen* gate) { return gate->_form; }
  static QCoro::Task<> retry(SignInGateScreen* gate) { return gate->_retry(); }
};
