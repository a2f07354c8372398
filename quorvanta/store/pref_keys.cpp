#include "store/pref_keys.h"

#include <QUrl>

namespace prefs {

namespace {

// The group of an identity's own values: its id as one part of the key, whatever it holds.
QString accountGroup(const QString& user) {
  return QStringLiteral("accounts/") + QString::fromLatin1(QUrl::toPercentEncoding(user));
}

}  // namespace

QString scopedKey(const char* name, Scope scope) {
  const QString computer = QString::fromLatin1(name);
  if (scope == Scope::computer) return computer;
  const std::optional<QString> user = userId.get();
  if (!user || user->isEmpty()) return computer;
  const QString own = accountGroup(*user) + QLatin1Char('/') + computer;
  if (Prefs::contains(computer) && !Prefs::contains(own)) {
    // Kept for the computer before keys were kept per account: it was the account's that was
    // signed in then, which is the first to read it now.
    Prefs::setString(own, Prefs::getString(computer));
    Prefs::remove(computer);
  }
  return own;
}

void carryAnswers(const QString& from, const std::optional<QString>& to) {
  if (from.isEmpty() || to == from) return;
  const QString source = accountGroup(from);
  const bool known = to && !to->isEmpty();
  for (const QString& name : Prefs::keysIn(source)) {
    const QString target = known ? accountGroup(*to) + QLatin1Char('/') + name : name;
    if (!Prefs::contains(target)) Prefs::copy(source + QLatin1Char('/') + name, target);
  }
}

}  // namespace prefs
