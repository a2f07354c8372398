/*
 * Logs each share call as a step and answers it from the public fields a test sets beforehand, so
 * nothing leaves the program. The step is appended before the answer is given, so a refused action
 * is recorded too. QCoro tasks start at once, so a step is in the list as soon as the call
 * returns, even before its task is awaited.
 */
#include "tests/support/recording_share.h"

namespace qvtest {

void RecordingShare::copyText(const QString& text) { steps.append({Action::Copy, {text}}); }

QCoro::Task<CopyOutcome> RecordingShare::saveCopy(QString file, QString target) {
  steps.append({Action::Save, {file, target}});
  co_return answer ? CopyOutcome{true, {}} : CopyOutcome{false, saveFailure};
}

QCoro::Task<bool> RecordingShare::openFile(QString file) {
  steps.append({Action::Open, {file}});
  co_return answer;
}

QCoro::Task<MailOutcome> RecordingShare::email(QString subject, QString body, QStringList files) {
  steps.append({Action::Email, QStringList{subject, body} + files});
  co_return mailAnswer.value_or(answer ? MailOutcome::Composed : MailOutcome::NotStarted);
}

bool RecordingShare::systemShareAvailable() const { return offersSystemShare; }

QCoro::Task<bool> RecordingShare::systemShare(quintptr, ShareRequest request) {
  steps.append({Action::System, QStringList{request.subject, request.text} + request.files});
  co_return answer;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RecordingShare.
void PrintTo(RecordingShare::Action action, std::ostream* out) {
  switch (action) {
    case RecordingShare::Action::Copy: *out << "Copy"; return;
    case RecordingShare::Action::Save: *out << "Save"; return;
    case RecordingShare::Action::Open: *out << "Open"; return;
    case RecordingShare::Action::Email: *out << "Email"; return;
    case RecordingShare::Action::System: *out << "System"; return;
  }
  *out << "Action(" << int(action) << ')';
}

}  // namespace qvtest
