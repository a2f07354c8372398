#include "store/pref_keys.h"

#include <QUrl>

namespace prefs {

QString scopedKey(const char* name, Scope scope) {
  const QString computer = QString::fromLatin1(name);
  if (scope == Scope::computer) return computer;
  const std::optional<QString> user = userId.get();
  if (!user || user->isEmpty()) return computer;
  // The id as one part of the key, whatever it holds.
  const QString own =
      QStringLiteral("accounts/%1/%2").arg(QString::fromLatin1(QUrl::toPercentEncoding(*user)), computer);
  if (Prefs::contains(computer) && !Prefs::contains(own)) {
    // Kept for the computer before keys were kept per account: it was the account's that was
    // signed in then, which is the first to read it now.
    Prefs::setString(own, Prefs::getString(computer));
    Prefs::remove(computer);
  }
  return own;
}

}  // namespace prefs
