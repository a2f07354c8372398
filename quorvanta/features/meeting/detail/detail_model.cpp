/*
 * Pure derivations from a loaded meeting to what its screen shows: the progress figures, the texts
 * and labels on display, the segments that hold marks and the segment a task points to. Functions
 * take the records by reference, leave them as they are and return new values, so a caller can run
 * them again on each redraw. Missing fields fall back to an empty value, a default or no result
 * rather than an error.
 */
#include "features/meeting/detail/detail_model.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

#include "api/models/processing_progress.h"
#include "core/json_util.h"
#include "core/task_matching.h"
#include "l10n/bidi_text.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"
#include "l10n/locale_format.h"

ProcessingState processingState(const qv::Meeting& meeting, std::optional<double> etaSeconds,
                                std::optional<QDateTime> etaAt, const QDateTime& openedAt, const QDateTime& now) {
  ProcessingState out;
  // A meeting without a length counts as 0 seconds, which gives 0 minutes and the short headline.
  const int duration = int(std::llround(meeting.durationSec.value_or(0)));
  // Part of a minute counts as a whole one, so 2640 s is 44 minutes and still short, while 2641 s
  // becomes 45 and long.
  out.minutes = int(std::ceil(duration / 60.0));
  const bool longRecording = out.minutes > 44;
  const std::optional<QDateTime> started = parseIsoInstant(meeting.processingStartedAt);
  const bool later = meeting.processingTier == qv::ProcessingTier::Later;
  out.headline = later ? ProcessingState::Headline::Later
                       : (longRecording ? ProcessingState::Headline::Long : ProcessingState::Headline::Short);
  // A start later than `now`, as when two clocks disagree, would give negative minutes; it is held
  // at 0. Only full minutes count: 119 s is 1.
  if (started) out.workedMinutes = int(std::max<qint64>(0, started->secsTo(now) / 60));
  const double elapsed = double((started ? *started : openedAt).secsTo(now));
  if (etaSeconds && etaAt) out.liveEta = liveEtaSec(*etaAt, *etaSeconds);
  // The later tier leaves the fraction unset, which the bar shows as a sweep.
  if (!later) {
    // With an estimate, the fraction is the time spent over the time spent plus the time left: 60
    // s spent and 180 s left give 0.25. The time left counts as at least 1 s, and the cap of 0.95
    // keeps the bar from looking full while the meeting is still processing: 60 s spent and none
    // left would be 0.98.
    if (!out.liveEta)
      out.fraction = processingProgress(duration, elapsed);
    else
      out.fraction = elapsed <= 0 ? 0.0 : std::min(0.95, elapsed / (std::max(*out.liveEta, 1.0) + elapsed));
  }
  return out;
}

QString fmtDuration(const AppLocalizations& l10n, int minutes) {
  if (minutes < 60) return l10n.durationMinutesAdj(minutes);
  const int hours = minutes / 60, rest = minutes % 60;
  return rest != 0 ? l10n.durationHoursMinutes(hours, rest) : l10n.durationHoursAdj(hours);
}

qv::Minutes minutesOnDisplay(const qv::Meeting& meeting, const std::optional<qv::MeetingTranslation>& translation) {
  if (translation) return translation->minutes;
  return meeting.minutes.value_or(qv::Minutes());
}

QList<qv::Segment> segmentsOnDisplay(const qv::Meeting& meeting,
                                     const std::optional<qv::MeetingTranslation>& translation) {
  QList<qv::Segment> segments = meeting.segments;
  if (!translation) return segments;
  const QStringList& texts = translation->segmentTexts;
  // The two lists may differ in length. With five segments and three texts, the last two segments
  // keep their original words; surplus texts are ignored.
  const qsizetype n = std::min(texts.size(), segments.size());
  for (qsizetype i = 0; i < n; ++i) segments[i].text = texts[i];
  return segments;
}

std::optional<QString> templateLabel(const AppLocalizations& l10n, std::optional<qv::StandardTemplate> id) {
  if (!id) return std::nullopt;
  // A value outside the listed templates drops out of the switch and gets no label.
  switch (*id) {
    case qv::StandardTemplate::SalesCall: return l10n.templateSalesCall();
    case qv::StandardTemplate::OneOnOne: return l10n.templateOneOnOne();
    case qv::StandardTemplate::Standup: return l10n.templateStandup();
    case qv::StandardTemplate::ClientUpdate: return l10n.templateClientUpdate();
    case qv::StandardTemplate::SiteVisit: return l10n.templateSiteVisit();
    case qv::StandardTemplate::Interview: return l10n.templateInterview();
  }
  return std::nullopt;
}

std::optional<QString> kindLabel(const AppLocalizations& l10n, qv::MeetingKind kind) {
  switch (kind) {
    case qv::MeetingKind::Call: return l10n.kindPhoneCall();
    case qv::MeetingKind::VoiceNote: return l10n.kindVoiceNote();
    case qv::MeetingKind::Interview: return l10n.templateInterview();
    case qv::MeetingKind::Other: break;
  }
  return std::nullopt;
}

QStringList speakerLabels(const qv::Meeting& meeting) {
  QStringList labels;
  QSet<QString> seen;
  for (const qv::Segment& segment : meeting.segments) {
    const QString& label = segment.speaker;
    if (!seen.contains(label)) {
      seen.insert(label);
      labels << label;
    }
  }
  return labels;
}

QStringList speakerCandidates(const qv::Meeting& meeting, const QString& own) {
  QStringList out = speakerLabels(meeting);
  out.removeAll(own);
  return out;
}

QColor speakerColor(const QString& label) {
  static constexpr QRgb kPalette[] = {0xFF4F46E5, 0xFF0D9488, 0xFFB45309, 0xFFBE185D, 0xFF4338CA, 0xFF15803D};
  // Digits are gathered from anywhere in the label, so "S2" gives 2 and the second colour; 7 wraps
  // round to the first.
  QString digits;
  for (const QChar c : label)
    if (c >= u'0' && c <= u'9') digits += c;
  // Conversion fails when there is no digit or the number is too large for 64 bits; such labels
  // take the first colour.
  bool ok = false;
  qlonglong n = digits.toLongLong(&ok);
  if (!ok) n = 1;
  // In C++ the remainder of a negative number is negative, so 6 is added and the remainder taken
  // again. A label with 0 gives -1, then 5, and stays inside the palette.
  const qlonglong index = (((n - 1) % 6) + 6) % 6;
  return QColor::fromRgba(kPalette[index]);
}

QSet<int> markedSegments(const QList<double>& marks, const QList<qv::Segment>& segments) {
  QSet<int> out;
  if (marks.isEmpty()) return out;
  // Each segment's times are read once, not once per mark: a four-hour meeting has thousands.
  struct Span {
    int index;
    double start, end;
  };
  std::vector<Span> spans;
  spans.reserve(size_t(segments.size()));
  for (qsizetype i = 0; i < segments.size(); ++i) {
    const qv::Segment& segment = segments[i];
    // A segment without a start has no place in time and can't receive a mark. One without an end
    // is treated as a single point.
    if (!segment.start) continue;
    spans.push_back({int(i), *segment.start, segment.end.value_or(*segment.start)});
  }
  for (const double m : marks) {
    std::optional<int> best;
    double bestDistance = 0;
    for (const Span& span : spans) {
      const int i = span.index;
      // Zero inside the span, otherwise the gap to its nearer edge.
      const double distance = m < span.start ? span.start - m : (m > span.end ? m - span.end : 0);
      // The strict comparison keeps the earlier segment on a tie: a mark at 10 between spans 0 to
      // 8 and 12 to 20 is 2 from both and goes to the first.
      if (!best || distance < bestDistance) {
        best = int(i);
        bestDistance = distance;
      }
    }
    if (best) out.insert(*best);
  }
  return out;
}

QString startClock(const qv::Segment& segment) {
  // Rounded to the nearest second before splitting, so 59.6 becomes "1:00" and not "0:60". A
  // missing start reads "0:00".
  const qint64 s = std::llround(segment.start.value_or(0));
  // The digit arithmetic further down holds only for non-negative values; a negative remainder
  // would give characters before '0'.
  if (s < 0) return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
  // Made once per segment of a long transcript: built directly rather than through arg().
  QString clock = QString::number(s / 60);
  clock += QLatin1Char(':');
  // Tens, then ones of the seconds. For 125 that is 5 / 10 = 0 and 5, so "2:05"; `s % 10` needs no
  // `% 60` because 60 is a multiple of 10.
  clock += QLatin1Char(char('0' + s % 60 / 10));
  clock += QLatin1Char(char('0' + s % 10));
  return clock;
}

bool needsTranslation(const QJsonValue& minutesLanguage, const MinutesLanguage& wanted) {
  // This test must come first: the last line reads `wanted.name`, which is relied on only for a
  // named language.
  if (wanted.isAsSpoken()) return false;
  // Minutes with no recorded language can't be shown to match, so they are translated.
  if (!minutesLanguage.isString()) return true;
  return minutesLanguage.toString().toLower() != wanted.name->toLower();
}

std::optional<QString> minutesHeaderLine(const AppLocalizations& l10n, const QString& localeName,
                                         const qv::Meeting& meeting, const qv::Minutes& minutes) {
  const std::optional<QString> start =
      formatLocalDate(meeting.startedAt, QStringLiteral("EEEE d MMMM, h:mm a"), localeName);
  if (!start) return std::nullopt;
  QStringList parts{*start};
  const std::optional<double> duration = meeting.durationSec;
  // The length joins the line only when it is a whole number of seconds: 90 shows as 2 minutes,
  // 90.5 is left out.
  if (duration && *duration == std::floor(*duration)) parts << l10n.minutesShort(int(std::ceil(*duration / 60.0)));
  if (const auto kind = kindLabel(l10n, minutes.kind)) parts << *kind;
  if (meeting.templateAuto)
    if (const auto name = templateLabel(l10n, meeting.standardTemplate)) parts << l10n.detectedTemplate(*name);
  return joinIsolated(parts, u"  ·  ");
}

PreviousItemLine previousItemLine(const qv::PreviousActionItem& item) {
  PreviousItemLine out;
  // Each free text is isolated so that right-to-left words in it don't reorder the rest of the
  // line.
  out.text = isolate(item.task) + QStringLiteral(" — ") + item.statusText;
  if (item.note && *item.note != QLatin1String("not discussed"))
    out.text += QStringLiteral(" · ") + isolate(*item.note);
  out.state = item.status;
  return out;
}

QString actionItemSubtitle(const AppLocalizations& l10n, const qv::Meeting& meeting, const qv::ActionItem& item,
                           const QDateTime& now) {
  QString out = item.owner ? isolate(meeting.speakerName(*item.owner)) : l10n.unassigned();
  // Done or not, the minutes mark nothing overdue: only the label is taken.
  if (const std::optional<QString> due = taskDue(item.dueDate, item.due, true, now, l10n).label)
    out += QStringLiteral("  ·  ") + *due;
  return out;
}

QString talkShareText(const qv::TalkShare& share) {
  // Both figures are rounded to the nearest whole: a share of 0.126 over 95 s reads 13% and 2m.
  return QStringLiteral("  %1% · %2m").arg(std::llround(share.share * 100)).arg(std::llround(share.seconds / 60));
}

std::optional<int> focusSegment(const qv::Meeting& meeting, std::optional<int> idx, const QString& task) {
  QStringList texts;
  texts.reserve(meeting.segments.size());
  for (const qv::Segment& segment : meeting.segments) texts << segment.text;
  const QList<qv::ActionItem> items = meeting.minutes ? meeting.minutes->actionItems : QList<qv::ActionItem>();
  QJsonValue quote;
  // The index is checked against the current items. When it is out of range, or the item has no
  // source, the quote stays null and the search has only the task's words to go on.
  if (idx && *idx >= 0 && *idx < items.size() && items[*idx].source) quote = *items[*idx].source;
  const auto found = findTaskSegment(texts, quote, QJsonValue(task));
  if (!found) return std::nullopt;
  return int(*found);
}
