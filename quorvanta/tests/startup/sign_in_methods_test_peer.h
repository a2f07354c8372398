#pragma once
// The tests' way into the sign-in form: its step, whether a request is under way, the code field,
// and the steps its buttons take.

#include "features/auth/sign_in_sheet.h"

class SignInMethodsTestPeer {
 public:
  static bool busy(const SignInMethods* form) { return form->_state.busy; }
  static bool codeSent(const SignInMethods* form) { return form->_state.codeSent; }
  static ui::TextField* codeField(const SignInMethods* form) { return form->_code; }
  static QCoro::Task<> sendCode(SignInMethods* form) { return form->_sendCode(); }
  static QCoro::Task<> verifyCode(SignInMethods* form) { return form->_verifyCode(); }
  static QCoro::Task<> google(SignInMethods* form) { return form->_google(); }
  static void useDifferentEmail(SignInMethods* form) { form->_useDifferentEmail(); }
};
