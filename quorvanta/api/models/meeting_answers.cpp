/*
 * Builds value records from the service's JSON answers. Each reader takes one value, looks up its
 * keys and passes nested elements to the reader of their own type, with no state kept between
 * calls. Qt's conversions turn a value of another kind into an empty list or map, so the loops and
 * nested lookups then find nothing.
 */
#include "api/models/meeting_answers.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>

namespace qv {

namespace {

// Any value as the text its variant gives: a number as its digits, a flag as true/false, a map or
// a list as empty.
QString variantText(const QJsonValue& value) { return value.toVariant().toString(); }

// A text as it is, anything else as its variant's text.
QString textOf(const QJsonValue& value) { return value.isString() ? value.toString() : variantText(value); }

// Nothing is trimmed here, so a text of spaces counts as present; "" and the number 5 both give
// none.
std::optional<QString> nonEmptyText(const QJsonValue& value) {
  if (!value.isString() || value.toString().isEmpty()) return std::nullopt;
  return value.toString();
}

}  // namespace

Vibe Vibe::fromJson(const QJsonObject& json) {
  Vibe v;
  v.thin = json.value(QStringLiteral("thin")).toBool(false);
  v.tone = variantText(json.value(QStringLiteral("tone"))).trimmed();
  v.pace = variantText(json.value(QStringLiteral("pace"))).trimmed();
  v.oneLine = nonEmptyText(json.value(QStringLiteral("one_line")));
  for (const QJsonValue& evidence : json.value(QStringLiteral("evidence")).toArray())
    v.evidence << variantText(evidence);
  // A quote that is not a map becomes an empty one. The speaker is read separately, so it can be
  // set while the words are none.
  const QJsonObject quote = json.value(QStringLiteral("quote")).toObject();
  v.quote = nonEmptyText(quote.value(QStringLiteral("text")));
  v.quoteBy = variantText(quote.value(QStringLiteral("by")));
  v.raw = json;
  return v;
}

PrepBrief PrepBrief::fromJson(const QJsonValue& json) {
  const QJsonObject object = json.toObject();
  PrepBrief b;
  // toInt falls back to 0 for a fraction: 2.0 gives 2, but 2.5 gives 0.
  b.open = object.value(QStringLiteral("open")).toInt(0);
  b.topOwner = nonEmptyText(object.value(QStringLiteral("top_owner")));
  b.topOwnerCount = object.value(QStringLiteral("top_owner_count")).toInt(0);
  return b;
}

PrepBriefs prepBriefsFromJson(const QJsonObject& json) {
  PrepBriefs briefs;
  for (auto it = json.begin(); it != json.end(); ++it) briefs.insert(it.key(), PrepBrief::fromJson(it.value()));
  return briefs;
}

AskSource AskSource::fromJson(const QJsonValue& json) {
  const QJsonObject object = json.toObject();
  AskSource s;
  const QJsonValue title = object.value(QStringLiteral("title"));
  // Without this check null would become an empty but present title, as textOf gives an empty text
  // for it.
  if (!title.isUndefined() && !title.isNull()) s.title = textOf(title);
  s.startedAt = textOf(object.value(QStringLiteral("started_at")));
  s.quote = textOf(object.value(QStringLiteral("quote")));
  s.meetingId = textOf(object.value(QStringLiteral("meeting_id")));
  return s;
}

AccountAnswer AccountAnswer::fromJson(const QJsonObject& json) {
  AccountAnswer a;
  a.answer = json.value(QStringLiteral("answer")).toString();
  for (const QJsonValue& source : json.value(QStringLiteral("sources")).toArray())
    a.sources << AskSource::fromJson(source);
  return a;
}

TermVariant TermVariant::fromJson(const QJsonValue& json) {
  const QJsonObject object = json.toObject();
  TermVariant v;
  v.text = object.value(QStringLiteral("text")).toString();
  // Going through double keeps the whole part, where toInt would give 0: 2.7 gives 2.
  v.count = int(object.value(QStringLiteral("count")).toDouble());
  return v;
}

TermReplacement TermReplacement::fromJson(const QJsonObject& json) {
  TermReplacement r;
  r.replaced = int(json.value(QStringLiteral("replaced")).toDouble());
  for (const QJsonValue& suggestion : json.value(QStringLiteral("suggestions")).toArray())
    r.suggestions << TermVariant::fromJson(suggestion);
  return r;
}

}  // namespace qv
