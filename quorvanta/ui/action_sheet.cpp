#include "ui/action_sheet.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/tap_button.h"

namespace m = ui::metrics;

namespace ui {

namespace {

// One action of the sheet: an icon, a title and a subtitle; closes the sheet with its value.
class ActionRow : public TapButton {
 public:
  explicit ActionRow(SheetAction<qsizetype> action, QWidget* parent = nullptr)
      : TapButton(parent), _a(std::move(action)) {
    setAccessibleName(_a.title);
    setAccessibleDescription(_a.subtitle);
    connect(this, &QAbstractButton::clicked, this, [this] {
      if (auto* layer = dynamic_cast<ResultSheet<qsizetype>*>(Overlay::containing(this))) layer->done(_a.value);
    });
  }
  QSize sizeHint() const override {
    const ActionRowStyle& dims = st::actionRow;
    const int h = _a.subtitle.isEmpty() ? dims.height : dims.heightTwoLines;
    return {dims.width, h};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ActionRowStyle& dims = st::actionRow;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Scheme& s = Theme::scheme();
    const Qt::LayoutDirection dir = layoutDirection();
    const QRect r = rect();
    if (underMouse()) p.fillRect(r, withAlpha(s.onSurface(), 0.06));
    if (hasFocus()) {
      p.fillRect(r, withAlpha(s.onSurface(), 0.10));
      p.setPen(QPen(s.primary(), dims.focusWidth));
      const qreal in = dims.focusInset;
      p.drawRoundedRect(QRectF(r).adjusted(in, in, -in, -in), dims.focusRadius, dims.focusRadius);
    }
    const QRect icon(dims.padding, (height() - dims.iconSize) / 2, dims.iconSize, dims.iconSize);
    const bool destructive = _a.tone == ActionTone::Destructive;
    const QColor tint = destructive ? s.error() : _a.tone == ActionTone::Accent ? s.accent() : s.onSurfaceVariant();
    paintIcon(p, _a.icon, QStyle::visualRect(dir, r, icon), tint, dir == Qt::RightToLeft);
    const int x = dims.padding + dims.iconSize + dims.iconGap, w = width() - x - dims.padding;
    const Qt::Alignment start = QStyle::visualAlignment(dir, Qt::AlignLeft) | Qt::AlignVCenter;
    const QFont tf = ui::font(TextStyle::BodyLarge), sf = ui::font(TextStyle::BodyMedium);
    const int th = QFontMetrics(tf).height(), sh = _a.subtitle.isEmpty() ? 0 : QFontMetrics(sf).height() + dims.lineGap;
    int y = (height() - th - sh) / 2;
    p.setFont(tf);
    p.setPen(destructive ? s.error() : s.onSurface());
    drawText(&p, QStyle::visualRect(dir, r, QRect(x, y, w, th)), int(start), _a.title, Elide::End);
    if (!_a.subtitle.isEmpty()) {
      p.setFont(sf);
      p.setPen(s.onSurfaceVariant());
      drawText(&p, QStyle::visualRect(dir, r, QRect(x, y + th + dims.lineGap, w, sh - dims.lineGap)), int(start),
               _a.subtitle, Elide::End);
    }
  }

 private:
  SheetAction<qsizetype> _a;
};

}  // namespace

QCoro::Task<std::optional<qsizetype>> pickActionAt(QWidget* anchor, QList<SheetAction<qsizetype>> actions,
                                                   ActionSheetTop top) {
  auto* sheet = new ResultSheet<qsizetype>(anchor);
  if (!top.name.isEmpty()) sheet->setAccessibleName(top.name);
  sheet->setShowDragHandle(true);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(m::none, m::none, m::none, m::sheetEndShort);
  column->setSpacing(m::none);
  if (!top.heading.isEmpty()) {
    auto* heading = label(top.heading, TextStyle::TitleMedium);
    setTextStyle(heading, TextStyle::TitleMedium, m::bold);
    heading->setWordWrap(true);
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName(QStringLiteral("qvLayerTitle"));  // names the sheet it heads
    heading->setContentsMargins(m::sides(m::dialogPadding, m::sheetTop, m::itemGap));
    column->addWidget(heading);
  }
  if (top.header) column->addWidget(top.header);
  QWidget* first = nullptr;
  for (auto& action : actions) {
    auto* row = new ActionRow(std::move(action));
    if (!first) first = row;
    column->addWidget(row);
  }
  sheet->setContent(content);
  if (first) sheet->setInitialFocus(first);
  co_return co_await sheet->exec();
}

QCoro::Task<std::optional<QString>> askLine(QWidget* anchor, QString title, QString initial, QString placeholder,
                                            QString cancelText, QString saveText, bool email) {
  auto* dialog = new ResultDialog<QString>(anchor);
  dialog->setTitle(title);
  auto* field = new TextField;
  field->setAccessibleName(spokenText(title));
  field->lineEdit()->setAccessibleName(spokenText(title));  // the edit is what a reader reaches
  field->setText(initial);
  if (!placeholder.isEmpty()) field->setPlaceholder(placeholder);
  if (email) field->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
  dialog->setContent(field);
  dialog->setInitialFocus(field->lineEdit());
  dialog->addCancelButton(cancelText);
  // Saving answers with the text as it is when the button is pressed.
  Button* save = dialog->appendButton(saveText, Button::Variant::Filled);
  QObject::connect(save, &Button::clicked, dialog, [dialog, field] { dialog->done(field->text().trimmed()); });
  QObject::connect(field, &TextField::submitted, dialog,
                   [dialog, field] { dialog->done(field->text().trimmed()); });
  co_return co_await dialog->exec();
}

}  // namespace ui
