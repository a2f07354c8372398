/*
 * Turns a meeting's raw JSON into the values its screen shows: progress, segments, names, colours,
 * clocks and composed lines. The functions keep no state and read leniently, so a missing or
 * mistyped field falls back to a default, an empty list or no value. A segment is identified by
 * its position in the meeting's segment array; marking, translating and focusing all rely on that
 * position, so no step may filter or reorder the array.
 */
#include "features/meeting/detail_model.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api/models/processing_progress.h"
#include "core/json_util.h"
#include "core/task_matching.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/locale_format.h"

namespace {

const QString kSegments = QStringLiteral("segments");

// A JSON value as a real number; none unless it is a number.
std::optional<double> number(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  return value.toDouble();
}

QJsonArray listOf(const QJsonValue& value) { return value.isArray() ? value.toArray() : QJsonArray(); }

}  // namespace

ProcessingState processingState(const QJsonObject& meeting, std::optional<double> etaSeconds,
                                std::optional<QDateTime> etaAt, const QDateTime& openedAt, const QDateTime& now) {
  ProcessingState out;
  // A missing duration counts as 0 seconds.
  const int duration = int(std::llround(number(meeting.value(QStringLiteral("duration_sec"))).value_or(0)));
  // Minutes round up, so 2640 s is 44 and still short, while 2641 s becomes 45 and counts as long.
  out.minutes = int(std::ceil(duration / 60.0));
  const bool longRecording = out.minutes > 44;
  const std::optional<QDateTime> started =
      parseIsoInstant(meeting.value(QStringLiteral("processing_started_at")).toString());
  const bool later = meeting.value(QStringLiteral("processing_tier")).toString() == QLatin1String("later");
  // The later tier takes precedence over the length of the recording.
  out.headline = later ? ProcessingState::Headline::Later
                       : (longRecording ? ProcessingState::Headline::Long : ProcessingState::Headline::Short);
  // Only whole minutes count (119 s gives 1), and a start ahead of this clock gives 0. Without a
  // start time the field keeps its default.
  if (started) out.workedMinutes = int(std::max<qint64>(0, started->secsTo(now) / 60));
  // Until a start time is known, the time the screen was opened stands in for it.
  const double elapsed = double((started ? *started : openedAt).secsTo(now));
  if (etaSeconds && etaAt) out.liveEta = liveEtaSec(*etaAt, *etaSeconds);
  if (!later) {
    // With a live estimate the fraction is elapsed over elapsed plus remaining: 60 s done and 180
    // s left give 0.25. The remaining time counts as at least 1 s, and the cap of 0.95 keeps the
    // bar from looking finished while work goes on. The later tier gets no fraction here.
    if (!out.liveEta)
      out.fraction = processingProgress(duration, elapsed);
    else
      out.fraction = elapsed <= 0 ? 0.0 : std::min(0.95, elapsed / (std::max(*out.liveEta, 1.0) + elapsed));
  }
  return out;
}

// Full hours drop the minutes part: 60 uses the hours text alone, 90 gives 1 hour and 30 minutes.
QString fmtDuration(const AppLocalizations& l10n, int minutes) {
  if (minutes < 60) return l10n.durationMinutesAdj(minutes);
  const int hours = minutes / 60, rest = minutes % 60;
  return rest != 0 ? l10n.durationHoursMinutes(hours, rest) : l10n.durationHoursAdj(hours);
}

QJsonArray meetingSegments(const QJsonObject& meeting) {
  return listOf(meeting.value(QStringLiteral("transcript_json")).toObject().value(kSegments));
}

QJsonObject minutesOnDisplay(const QJsonObject& meeting, const std::optional<MeetingTranslation>& translation) {
  if (translation) return translation->minutes.raw;
  return meeting.value(QStringLiteral("summary_json")).toObject();
}

// Lays the translated texts over the meeting's segments by position and replaces only the text, so
// speakers and times stay. With 3 texts for 5 segments, the last two keep their original words.
// The caller's meeting is not changed.
QJsonArray segmentsOnDisplay(const QJsonObject& meeting, const std::optional<MeetingTranslation>& translation) {
  QJsonArray segments = meetingSegments(meeting);
  if (!translation) return segments;
  const QStringList& texts = translation->segmentTexts;
  const qsizetype n = std::min(texts.size(), segments.size());
  for (qsizetype i = 0; i < n; ++i) {
    QJsonObject copy = segments[i].toObject();
    copy[QStringLiteral("text")] = texts[i];
    segments[i] = copy;
  }
  return segments;
}

// An unknown id gives no label, which lets the header line leave the part out instead of showing a
// raw id.
std::optional<QString> templateLabel(const AppLocalizations& l10n, const QString& id) {
  if (id == QLatin1String("sales_call")) return l10n.templateSalesCall();
  if (id == QLatin1String("one_on_one")) return l10n.templateOneOnOne();
  if (id == QLatin1String("standup")) return l10n.templateStandup();
  if (id == QLatin1String("client_update")) return l10n.templateClientUpdate();
  if (id == QLatin1String("site_visit")) return l10n.templateSiteVisit();
  if (id == QLatin1String("interview")) return l10n.templateInterview();
  return std::nullopt;
}

std::optional<QString> kindLabel(const AppLocalizations& l10n, const QString& kind) {
  if (kind == QLatin1String("call")) return l10n.kindPhoneCall();
  if (kind == QLatin1String("voice note")) return l10n.kindVoiceNote();
  if (kind == QLatin1String("interview")) return l10n.templateInterview();
  return std::nullopt;
}

// Labels come in order of first appearance; the set only makes the duplicate check fast.
QStringList speakerLabels(const QJsonObject& meeting) {
  QStringList labels;
  QSet<QString> seen;
  for (const QJsonValue& segment : meetingSegments(meeting)) {
    const QString label = jsonText(segment.toObject().value(QStringLiteral("speaker")));
    if (!seen.contains(label)) {
      seen.insert(label);
      labels << label;
    }
  }
  return labels;
}

QStringList speakerCandidates(const QJsonObject& meeting, const QString& own) {
  QStringList out = speakerLabels(meeting);
  out.removeAll(own);
  return out;
}

// A label without an entry, or with a null one, is its own name.
QString speakerName(const QJsonObject& meeting, const QString& label) {
  const QJsonValue name = meeting.value(QStringLiteral("speaker_names")).toObject().value(label);
  return name.isUndefined() || name.isNull() ? label : jsonText(name);
}

// The colour depends only on the digits in the label, so a speaker keeps it after a rename. All
// digits are joined first: "A1B2" counts as 12.
QColor speakerColor(const QString& label) {
  static constexpr QRgb kPalette[] = {0xFF4F46E5, 0xFF0D9488, 0xFFB45309, 0xFFBE185D, 0xFF4338CA, 0xFF15803D};
  QString digits;
  for (const QChar c : label)
    if (c >= u'0' && c <= u'9') digits += c;
  bool ok = false;
  qlonglong n = digits.toLongLong(&ok);
  // No digits, or a number too large for 64 bits, gives the first colour.
  if (!ok) n = 1;
  // The second modulo keeps the index within 0 to 5, since C++ remainders can be negative: 7 wraps
  // to index 0, and 0 gives -1, then 5.
  const qlonglong index = (((n - 1) % 6) + 6) % 6;
  return QColor::fromRgba(kPalette[index]);
}

// Assigns each numeric mark to the nearest segment and returns positions in the given array. Marks
// that land on the same segment merge.
QSet<int> markedSegments(const QJsonValue& marks, const QJsonArray& segments) {
  QSet<int> out;
  const QJsonArray list = listOf(marks);
  if (list.isEmpty()) return out;
  // Each segment's times are read once, not once per mark: a four-hour meeting has thousands.
  struct Span {
    // The position is stored because segments without a start are skipped, so a span's place in
    // the vector may differ from it.
    int index;
    double start, end;
  };
  std::vector<Span> spans;
  spans.reserve(size_t(segments.size()));
  for (qsizetype i = 0; i < segments.size(); ++i) {
    const QJsonObject segment = segments[i].toObject();
    const std::optional<double> start = number(segment.value(QStringLiteral("start")));
    if (!start) continue;
    // Without an end the segment counts as a single moment at its start.
    spans.push_back({int(i), *start, number(segment.value(QStringLiteral("end"))).value_or(*start)});
  }
  for (const QJsonValue& mark : list) {
    if (!mark.isDouble()) continue;
    const double m = mark.toDouble();
    std::optional<int> best;
    double bestDistance = 0;
    for (const Span& span : spans) {
      const int i = span.index;
      // The distance is 0 inside a segment, otherwise the gap to its nearer edge. For segments
      // 10–20 and 24–30, a mark at 23 is 3 from the first and 1 from the second, so the second
      // wins.
      const double distance = m < span.start ? span.start - m : (m > span.end ? m - span.end : 0);
      // The strict comparison leaves a tie with the earlier segment: a mark at 22 goes to 10–20.
      if (!best || distance < bestDistance) {
        best = int(i);
        bestDistance = distance;
      }
    }
    if (best) out.insert(*best);
  }
  return out;
}

// Minutes are not split into hours: 3725 s reads "62:05".
QString startClock(const QJsonObject& segment) {
  const qint64 s = std::llround(number(segment.value(QStringLiteral("start"))).value_or(0));
  // Negative times take this path because the digit arithmetic below needs remainders of 0 or
  // more.
  if (s < 0) return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
  // Made once per segment of a long transcript: built directly rather than through arg().
  QString clock = QString::number(s / 60);
  clock += QLatin1Char(':');
  clock += QLatin1Char(char('0' + s % 60 / 10));
  // The last digit needs no modulo 60 first, as 60 is a multiple of 10: 125 gives 5, for "2:05".
  clock += QLatin1Char(char('0' + s % 10));
  return clock;
}

// Languages are compared whole, ignoring case: "EN" matches "en", "en-US" does not. Minutes of
// unknown language count as needing translation.
bool needsTranslation(const QJsonValue& minutesLanguage, const QString& wanted) {
  if (wanted == QLatin1String("original")) return false;
  if (!minutesLanguage.isString()) return true;
  return minutesLanguage.toString().toLower() != wanted.toLower();
}

std::optional<QString> minutesHeaderLine(const AppLocalizations& l10n, const QString& localeName,
                                         const QJsonObject& meeting, const QJsonObject& minutes) {
  const std::optional<QString> start = formatLocalDate(meeting.value(QStringLiteral("started_at")).toString(),
                                                       QStringLiteral("EEEE d MMMM, h:mm a"), localeName);
  // The date leads the line, so without a readable one there is no line at all.
  if (!start) return std::nullopt;
  QStringList parts{*start};
  const QJsonValue duration = meeting.value(QStringLiteral("duration_sec"));
  // Only a whole number of seconds is shown, rounded up to minutes: 90 gives 2.
  if (duration.isDouble() && duration.toDouble() == std::floor(duration.toDouble()))
    parts << l10n.minutesShort(int(std::ceil(duration.toDouble() / 60.0)));
  // The kind comes from the minutes passed in, which may be a translation's; the other parts come
  // from the meeting.
  if (const auto kind = kindLabel(l10n, minutes.value(QStringLiteral("kind")).toString())) parts << *kind;
  if (meeting.value(QStringLiteral("template_auto")).toBool())
    if (const auto name = templateLabel(l10n, meeting.value(QStringLiteral("template")).toString()))
      parts << l10n.detectedTemplate(*name);
  return joinIsolated(parts, u"  ·  ");
}

PreviousItemLine previousItemLine(const QJsonObject& item) {
  PreviousItemLine out;
  const QJsonValue statusValue = item.value(QStringLiteral("status"));
  // A status that is not a string counts as open. An unfamiliar one is shown as it stands and
  // leaves the state at its default.
  const QString status = statusValue.isString() ? statusValue.toString() : QStringLiteral("open");
  out.text = isolate(jsonText(item.value(QStringLiteral("task")))) + QStringLiteral(" — ") + status;
  const QJsonValue note = item.value(QStringLiteral("note"));
  if (note.isString() && note.toString() != QLatin1String("not discussed"))
    out.text += QStringLiteral(" · ") + isolate(note.toString());
  if (status == QLatin1String("done"))
    out.state = PreviousItemLine::State::Done;
  else if (status == QLatin1String("dropped"))
    out.state = PreviousItemLine::State::Dropped;
  return out;
}

QString actionItemSubtitle(const AppLocalizations& l10n, const QJsonObject& meeting, const QJsonObject& item) {
  const QJsonValue owner = item.value(QStringLiteral("owner"));
  // The owner is looked up as a speaker label, so a renamed speaker shows the new name; an owner
  // without an entry shows unchanged.
  QString out = owner.isString() ? isolate(speakerName(meeting, owner.toString())) : l10n.unassigned();
  const QJsonValue due = item.value(QStringLiteral("due"));
  if (due.isString()) out += QStringLiteral("  ·  ") + l10n.dueDate(isolate(due.toString()));
  return out;
}

QString talkShareText(const QJsonObject& share) {
  const double fraction = number(share.value(QStringLiteral("share"))).value_or(0);
  const double seconds = number(share.value(QStringLiteral("seconds"))).value_or(0);
  // Both numbers round to the nearest whole: a share of 0.25 and 90 s give "25% · 2m", and 29 s
  // gives "0m".
  return QStringLiteral("  %1% · %2m").arg(std::llround(fraction * 100)).arg(std::llround(seconds / 60));
}

// Searches the meeting's own segments and action items, not a translation's. The result still fits
// the displayed list, because translating keeps positions.
std::optional<int> focusSegment(const QJsonObject& meeting, std::optional<int> idx, const QString& task) {
  const QJsonArray segments = meetingSegments(meeting);
  const QJsonArray items =
      listOf(meeting.value(QStringLiteral("summary_json")).toObject().value(QStringLiteral("action_items")));
  QJsonValue quote;
  // An absent or out-of-range index leaves the quote null, and the search then has only the task
  // text to go on.
  if (idx && *idx >= 0 && *idx < items.size()) quote = items[*idx].toObject().value(QStringLiteral("source"));
  const auto found = findTaskSegment(segments, quote, QJsonValue(task));
  if (!found) return std::nullopt;
  return int(*found);
}
