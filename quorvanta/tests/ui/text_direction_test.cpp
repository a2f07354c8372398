// Mixed-direction text: service and user text keeps its own reading direction in a window of the
// other direction, inserted values never reorder their neighbours, rows and fields stay aligned at
// the window's start side.

#include "l10n/bidi_text.h"
#include "ui/text_direction.h"

#include "tests/support/screen_test.h"

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <vector>

namespace {

const QString kArabicTitle = QStringLiteral(u"مراجعة الميزانية");
const QString kHebrewName = QStringLiteral(u"דנה כהן");

// The horizontal centre of the glyphs that show text.mid(from, length), as the layout places them.
double centreOf(const QTextLayout& layout, int from, int length) {
  QRectF box;
  for (const QGlyphRun& run : layout.glyphRuns(from, length)) box |= run.boundingRect();
  return box.center().x();
}

// Lays the text out on one line as a painted row of that window would.
std::unique_ptr<QTextLayout> laidOut(const QString& text, Qt::LayoutDirection window) {
  auto layout = std::make_unique<QTextLayout>(text, QFont());
  layout->setTextOption(ui::textOption(text, window));
  layout->beginLayout();
  QTextLine line = layout->createLine();
  line.setLineWidth(2000);
  layout->endLayout();
  return layout;
}

struct OrderCase {
  const char* name;
  Qt::LayoutDirection window;
  QString text;
  // Pieces of the text in the order in which they must appear from left to right.
  QStringList leftToRight;
};

TEST(TextDirection, PiecesAppearInReadingOrder) {
  const QString time = QStringLiteral("12:30");
  const std::vector<OrderCase> cases = {
      {"English service text in an Arabic window keeps its full stop at its end", Qt::RightToLeft,
       QStringLiteral("5 action items are still open."), {"5", "action", "open", "."}},
      {"Arabic text in an English window reads right to left", Qt::LeftToRight,
       kArabicTitle + QStringLiteral("."), {".", QStringLiteral(u"الميزانية"), QStringLiteral(u"مراجعة")}},
      {"Arabic title in an English sentence keeps the time after it", Qt::LeftToRight,
       QStringLiteral("Next: %1 · %2").arg(isolate(kArabicTitle), time), {"Next", kArabicTitle, time}},
      {"Hebrew name in an English sentence keeps the count after it", Qt::LeftToRight,
       QStringLiteral("Owner: %1 3 tasks").arg(isolate(kHebrewName)), {"Owner", kHebrewName, "3", "tasks"}},
      {"English title in an Arabic sentence keeps the time after it", Qt::RightToLeft,
       QStringLiteral(u"التالي: %1 · %2").arg(isolate(QStringLiteral("Budget review")), time),
       {time, "Budget", "review", QStringLiteral(u"التالي")}},
      {"meta line with an Arabic title in an English window", Qt::LeftToRight,
       joinIsolated({kArabicTitle, QStringLiteral("12 Mar 2026"), QStringLiteral("45 min")}, u" · "),
       {kArabicTitle, "12", "Mar", "45", "min"}},
      {"meta line with an Arabic title in an Arabic window", Qt::RightToLeft,
       joinIsolated({kArabicTitle, QStringLiteral("12 Mar 2026"), QStringLiteral("45 min")}, u" · "),
       {"45", "min", "12", "Mar", kArabicTitle}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = laidOut(c.text, c.window);
    double previous = -1e9;
    for (const QString& piece : c.leftToRight) {
      const int at = int(c.text.indexOf(piece));
      ASSERT_GE(at, 0) << piece.toStdString();
      const double x = centreOf(*layout, at, int(piece.size()));
      EXPECT_GT(x, previous) << piece.toStdString() << " is out of order in " << c.text.toStdString();
      previous = x;
    }
  }
}

TEST(TextDirection, OwnDirectionSkipsIsolatedValues) {
  EXPECT_EQ(ui::textDirection(QStringLiteral("Budget")), Qt::LeftToRight);
  EXPECT_EQ(ui::textDirection(kHebrewName), Qt::RightToLeft);
  EXPECT_EQ(ui::textDirection(QStringLiteral("12 ") + kArabicTitle), Qt::RightToLeft);
  // Neutral text and a text whose only strong characters are isolated take the window's.
  EXPECT_EQ(ui::textDirection(QStringLiteral("12:30"), Qt::RightToLeft), Qt::RightToLeft);
  EXPECT_EQ(ui::textDirection(isolate(kArabicTitle) + QStringLiteral(" · 12"), Qt::LeftToRight), Qt::LeftToRight);
  EXPECT_EQ(ui::textDirection(isolate(QStringLiteral("Budget")) + QStringLiteral(u" · ساعة")), Qt::RightToLeft);
  EXPECT_EQ(isolate(u""), QString());
  EXPECT_EQ(joinIsolated({QStringLiteral("a"), QString(), QStringLiteral("b")}, u" · "),
            QStringLiteral(u"\u2068a\u2069 · \u2068b\u2069"));
}

// Text that leaves the app: the marks each shape of line gets, and the order in which a plain-text
// reader, which knows embeddings and marks but not isolates, lays the line out (by its first strong
// character).
TEST(OutgoingText, MarksOnlyWhereAPartRunsAgainstItsSentence) {
  const QString rle = QStringLiteral(u"\u202B"), lre = QStringLiteral(u"\u202A"), pdf = QStringLiteral(u"\u202C");
  const QString rlm = QStringLiteral(u"\u200F"), lrm = QStringLiteral(u"\u200E");
  const QString minutes = QStringLiteral(u"المحضر");
  struct Case {
    const char* name;
    QString composed, leaving;
    QStringList leftToRight;  // pieces of the text leaving, as the reader shows them from left to right
  };
  const std::vector<Case> cases = {
      {"English title in an English sentence", "Minutes: " + isolate(u"Budget review"), "Minutes: Budget review",
       {"Minutes", "Budget", "review"}},
      {"Arabic title in an Arabic sentence", isolate(kArabicTitle) + QStringLiteral(u" — ") + minutes,
       kArabicTitle + QStringLiteral(u" — ") + minutes, {minutes, kArabicTitle}},
      {"Arabic title in an English sentence keeps what follows after it",
       "Minutes: " + isolate(kArabicTitle) + " (2)", "Minutes: " + rle + kArabicTitle + pdf + lrm + " (2)",
       {"Minutes", kArabicTitle, "(2)"}},
      {"English title first in an Arabic sentence keeps its full stop and the sentence's direction",
       isolate(u"Q3 review.") + QStringLiteral(u" — ") + minutes, rlm + lre + "Q3 review." + pdf + rlm + QStringLiteral(u" — ") + minutes,
       {minutes, "Q3", "review", "."}},
      {"each line alone; a number runs no way", "Ship it\nDue: " + isolate(u"5") + "\nOwner: " + isolate(kHebrewName),
       "Ship it\nDue: 5\nOwner: " + rle + kHebrewName + pdf, {}},
      {"a line of parts alone goes the way of its first", joinIsolated({"Budget", kArabicTitle}, u" · "),
       "Budget · " + rle + kArabicTitle + pdf, {}},
      {"a part inside a part", "Re: " + isolate("Call " + isolate(kHebrewName)), "Re: Call " + rle + kHebrewName + pdf,
       {}},
      {"an isolate left open ends with its line", "Owner: " + QString(kFirstStrongIsolate) + kHebrewName + "\nok",
       "Owner: " + rle + kHebrewName + pdf + "\nok", {}},
      {"text without isolates stays as it is", "Minutes: " + kArabicTitle, "Minutes: " + kArabicTitle, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outgoingText(c.composed), c.leaving);
    const auto layout = laidOut(c.leaving, Qt::LeftToRight);
    double previous = -1e9;
    for (const QString& piece : c.leftToRight) {
      const int at = int(c.leaving.indexOf(piece));
      ASSERT_GE(at, 0) << piece.toStdString();
      const double x = centreOf(*layout, at, int(piece.size()));
      EXPECT_GT(x, previous) << piece.toStdString() << " is out of order";
      previous = x;
    }
  }
}

// The columns of the image with ink (darker than the background) in them.
std::pair<int, int> inkSpan(const QImage& image) {
  int first = image.width(), last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        first = std::min(first, x);
        last = std::max(last, x);
        break;
      }
  return {first, last};
}

// A painted row: the text sits at the window's start side and, when too long, is cut at the end
// of its own reading direction.
TEST(TextDirection, PaintedRowsStartAtTheWindowsStartAndCutAtTheTextsEnd) {
  struct Case {
    const char* name;
    Qt::LayoutDirection window;
    QString text;
    bool inkAtRight;  // where the row's text sits
  };
  const QString longEnglish = QStringLiteral("Budget review with the regional sales teams and finance");
  const std::vector<Case> cases = {
      {"short English text in an Arabic row", Qt::RightToLeft, QStringLiteral("Budget review."), true},
      {"short Arabic text in an English row", Qt::LeftToRight, kArabicTitle, false},
      {"long English text in an Arabic row", Qt::RightToLeft, longEnglish, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image(300, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setLayoutDirection(c.window);
    p.setPen(Qt::black);
    const QRect rect(10, 0, 280, 30);
    ui::drawText(&p, rect, Qt::AlignLeft | Qt::AlignVCenter, c.text, ui::Elide::End);
    p.end();
    const auto [first, last] = inkSpan(image);
    ASSERT_LE(first, last);
    if (c.inkAtRight) EXPECT_GE(last, rect.right() - 3);
    else EXPECT_LE(first, rect.left() + 3);
  }

  // The cut: the visible part of a long English text in an Arabic row is its beginning, read left
  // to right, with the ellipsis at its right end.
  QFont font;
  const QString shown = QFontMetrics(font).elidedText(longEnglish, Qt::ElideRight, 280);
  ASSERT_TRUE(shown.startsWith(QStringLiteral("Budget review")));
  const int flags = ui::textFlags(shown, Qt::RightToLeft, Qt::AlignLeft);
  EXPECT_TRUE(flags & Qt::TextForceLeftToRight);
  EXPECT_TRUE(flags & Qt::AlignRight);
  const auto layout = laidOut(shown, Qt::RightToLeft);
  EXPECT_LT(centreOf(*layout, 0, 6), centreOf(*layout, int(shown.size()) - 1, 1));
}

// Labels and fields lay their text out by its own direction and line up at the window's start
// side, also when the window's direction changes after they were made.
TEST(TextDirection, LabelsAndFieldsFollowTheWindowsStartSide) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* label = new QLabel(QStringLiteral("Budget review."));
  auto* centred = new QLabel(kHebrewName);
  centred->setAlignment(Qt::AlignCenter);
  auto* field = new QLineEdit(QStringLiteral("Budget review."));
  auto* notes = new QPlainTextEdit(QStringLiteral("Budget review."));
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(centred), static_cast<QWidget*>(field),
                     static_cast<QWidget*>(notes)})
    column->addWidget(w);
  ui::followTextDirection(label);
  ui::followTextDirection(centred);
  ui::followTextDirection(field);
  ui::followTextDirection(notes);
  const auto horizontal = [](Qt::Alignment a) { return a & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute); };

  EXPECT_EQ(horizontal(label->alignment()), Qt::AlignLeft | Qt::AlignAbsolute);
  window.setLayoutDirection(Qt::RightToLeft);
  ASSERT_TRUE(qvtest::waitUntil([&] { return horizontal(field->alignment()) == (Qt::AlignRight | Qt::AlignAbsolute); }));
  EXPECT_EQ(horizontal(label->alignment()), Qt::AlignRight | Qt::AlignAbsolute);
  EXPECT_EQ(horizontal(centred->alignment()), Qt::AlignHCenter);
  EXPECT_EQ(horizontal(notes->document()->defaultTextOption().alignment()), Qt::AlignRight | Qt::AlignAbsolute);
  EXPECT_EQ(notes->document()->defaultTextOption().textDirection(), Qt::LayoutDirectionAuto);

  // The field's English text still reads left to right: its end is right of its start.
  window.resize(400, 300);
  window.show();
  field->setCursorPosition(0);
  const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  field->setCursorPosition(int(field->text().size()));
  const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  EXPECT_LT(start, end);

  window.setLayoutDirection(Qt::LeftToRight);
  ASSERT_TRUE(qvtest::waitUntil([&] { return horizontal(label->alignment()) == (Qt::AlignLeft | Qt::AlignAbsolute); }));
}

}  // namespace
