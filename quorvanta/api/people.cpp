// The people met in meetings: the list, one person's overview, edits and merges.

#include "api/people.h"
#include "api/transport.h"

namespace {

QString personPath(const QString& id) { return QStringLiteral("/api/people/") + encodePathSegment(id); }

}  // namespace

// An empty filter sends no q parameter at all, so the plain list is requested.
QCoro::Task<QList<qv::Person>> PeopleClient::listPeople(QString filter) {
  QString path = QStringLiteral("/api/people");
  if (!filter.isEmpty()) path += QStringLiteral("?q=") + encodeQueryValue(filter);
  const QJsonValue answer = co_await _op(QStringLiteral("GET"), path, std::nullopt, Request::loadPeople);
  QList<qv::Person> people;
  // A record that is no person is left out: one broken record does not hide everyone else.
  for (const QJsonValue& person : arrayAt(answer, "people"))
    if (qv::Person::listable(person)) people.append(qv::Person::fromJson(person.toObject()));
  co_return people;
}

// Not a coroutine itself: it hands on the task from _fetch, so errors surface when the caller
// awaits that task.
QCoro::Task<qv::PersonOverview> PeopleClient::getPersonOverview(QString id) {
  return _fetch<qv::PersonOverview>(QStringLiteral("GET"), personPath(id) + QStringLiteral("/overview"), std::nullopt,
                                    Request::loadPerson, "the person");
}

// A name or email of none leaves its key out of the body, so it is not part of the change. The
// result is none after a successful save and a text after a conflict; other errors are thrown.
QCoro::Task<std::optional<QString>> PeopleClient::patchPerson(QString id, std::optional<QString> name,
                                                              std::optional<QString> email, bool clearEmail) {
  json::OrderedObject body;
  if (name) body.add(QStringLiteral("name"), *name);
  // Clearing wins over a given email and sends an explicit null, because leaving the key out would
  // not ask for any change.
  if (clearEmail)
    body.add(QStringLiteral("email"), QJsonValue(QJsonValue::Null));
  else if (email)
    body.add(QStringLiteral("email"), *email);
  std::optional<QString> conflict;
  try {
    co_await _op(QStringLiteral("PATCH"), personPath(id), std::move(body), Request::save);
  } catch (const ApiException& e) {
    if (e.kind != ErrorKind::conflict) throw;
    const QJsonValue conflictId = e.body ? e.body->value(QStringLiteral("conflict_id")) : QJsonValue();
    // When the answer names no conflicting person, the result is an empty text, not none. Callers
    // must therefore test whether there is a value, not whether the text is empty.
    conflict = conflictId.isString() ? conflictId.toString() : QString();
  }
  co_return conflict;
}

// `id` goes into the path and `into` into the body, so swapping them reverses the request. The
// answer is discarded; a failure reaches the caller as an exception.
QCoro::Task<> PeopleClient::mergePerson(QString id, QString into) {
  co_await _op(QStringLiteral("POST"), personPath(id) + QStringLiteral("/merge"),
               json::OrderedObject{{QStringLiteral("into"), into}}, Request::merge);
}
