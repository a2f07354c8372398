#include "features/home/one_time_sheets.h"
#include "features/home/self_widget_sheet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "api/api.h"
#include "core/async.h"
#include "features/home/home_screen.h"
#include "l10n/l10n.h"
#include "l10n/minutes_languages.h"
#include "platform/platform_name.h"
#include "store/pref_keys.h"
#include "store/recording_journal.h"
#include "ui/kit.h"

namespace {

constexpr int kOrphanMessageMs = 8000;
constexpr int kPointIcon = 24;
constexpr int kPromoTile = 44;
constexpr qreal kPromoRadius = 12;

bool g_promoShowing = false;

// Sets a one-time flag and stores it; false when it was set already.
bool takeOnce(const prefs::FlagKey& flag) {
  if (flag.get()) return false;
  flag.set(true);
  Prefs::sync();
  return true;
}

QLabel* iconLabel(ui::Icon icon, const QColor& color, int size) {
  auto* label = new QLabel;
  label->setPixmap(ui::icon(icon, color, size).pixmap(size, size));
  label->setFixedSize(size, size);
  label->setAccessibleName(QString());
  return label;
}

ui::Button* gotItButton(const AppLocalizations& t, QWidget* owner) {
  auto* button = new ui::Button(t.gotIt(), ui::Button::Variant::Filled);
  button->setAccessibleName(t.gotIt());
  QObject::connect(button, &ui::Button::clicked, owner, [owner] {
    if (auto* overlay = ui::Overlay::containing(owner)) overlay->dismiss();
  });
  return button;
}

QLabel* wrapped(const QString& text, ui::TextStyle style, int weight = 0) {
  QLabel* label = ui::label(text, style);
  if (weight) ui::setTextStyle(label, style, weight);
  label->setWordWrap(true);
  return label;
}

// A sheet's content: a padded column.
QVBoxLayout* sheetColumn(QWidget* content, int side, int spacing) {
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(side, 4, side, side);
  column->setSpacing(spacing);
  return column;
}

// The promotion's icon, white on a rounded tile in the accent colour.
QPixmap promoTile(ui::Icon icon) {
  constexpr qreal kRatio = 2.0;
  QPixmap pixmap(QSize(kPromoTile, kPromoTile) * kRatio);
  pixmap.setDevicePixelRatio(kRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ui::Theme::scheme().accent());
  p.drawRoundedRect(QRectF(0, 0, kPromoTile, kPromoTile), kPromoRadius, kPromoRadius);
  const qreal inset = (kPromoTile - kPointIcon) / 2.0;
  ui::paintIcon(p, icon, QRectF(inset, inset, kPointIcon, kPointIcon), ui::Theme::scheme().onAccent());
  return pixmap;
}

// The common promotion sheet: the icon on an accent tile beside the bold title, the body, "Got it".
QCoro::Task<> promoSheet(QWidget* anchor, ui::Icon icon, QString title, QString body) {
  if (!anchor) co_return;
  const auto t = l10n(anchor);
  auto* content = new QWidget;
  QVBoxLayout* column = sheetColumn(content, 20, 16);
  auto* head = new QHBoxLayout;
  auto* tile = new QLabel;
  tile->setPixmap(promoTile(icon));
  tile->setFixedSize(kPromoTile, kPromoTile);
  head->addWidget(tile);
  head->addSpacing(12);
  head->addWidget(wrapped(title, ui::TextStyle::TitleMedium, 800), 1);
  column->addLayout(head);
  column->addWidget(wrapped(body, ui::TextStyle::BodyMedium));
  column->addWidget(gotItButton(*t, content));
  auto* sheet = new ui::BottomSheet(anchor);
  sheet->setContent(content);
  co_await sheet->exec();
}

QCoro::Task<> showPromo(QWidget* anchor, ui::Icon icon, QString title, QString body) {
  g_promoShowing = true;
  const auto shown = qScopeGuard([] { g_promoShowing = false; });
  co_await promoSheet(anchor, icon, std::move(title), std::move(body));
}

ui::Card* languageRow(const AppLocalizations& t, const QString& name, bool current) {
  const ui::Scheme& s = ui::Theme::scheme();
  auto* row = new ui::Card(ui::Card::Variant::Filled);
  row->setColor(Qt::transparent);
  row->setClickable(true);
  row->setAccessibleName(name);
  auto* line = new QHBoxLayout;
  line->addWidget(current ? iconLabel(ui::Icon::Check, s.accent(), kPointIcon)
                          : iconLabel(ui::Icon::Translate, s.onSurfaceVariant(), kPointIcon));
  line->addSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // Language names are English words: they start at the row's start side, not at their own.
  const Qt::Alignment start = QStyle::visualAlignment(QGuiApplication::layoutDirection(), Qt::AlignLeft);
  QLabel* title = ui::label(name, ui::TextStyle::BodyLarge);
  title->setAlignment(start | Qt::AlignVCenter);
  texts->addWidget(title);
  if (const std::optional<QString> hint = languageHint(t, name)) {
    QLabel* second = wrapped(*hint, ui::TextStyle::BodySmall);
    second->setAlignment(start | Qt::AlignTop);
    ui::setTextColor(second, ui::ColorRole::OnSurfaceVariant);
    texts->addWidget(second);
  }
  line->addLayout(texts, 1);
  row->contentLayout()->addLayout(line);
  return row;
}

}  // namespace

QCoro::Task<> showPrivacySheet(QWidget* anchor) {
  if (!anchor) co_return;
  const auto t = l10n(anchor);
  const ui::Scheme& s = ui::Theme::scheme();
  struct Point {
    ui::Icon icon;
    QString title, body;
  };
  const Point points[] = {
      {ui::Icon::Person, t->privacyPoint1Title(), t->privacyPoint1Body()},
      {ui::Icon::CheckCircle, t->privacyPoint2Title(), t->privacyPoint2Body()},
      {ui::Icon::Delete, t->privacyPoint3Title(), t->privacyPoint3Body()},
      {ui::Icon::Logout, t->privacyPoint4Title(), t->privacyPoint4Body()},
  };
  auto* content = new QWidget;
  QVBoxLayout* column = sheetColumn(content, 20, 16);
  column->addWidget(wrapped(t->privacySheetTitle(), ui::TextStyle::TitleLarge, 800));
  for (const Point& point : points) {
    auto* line = new QHBoxLayout;
    line->setSpacing(14);
    line->addWidget(iconLabel(point.icon, s.accent(), kPointIcon), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrapped(point.title, ui::TextStyle::TitleSmall, 700));
    QLabel* body = wrapped(point.body, ui::TextStyle::BodyMedium);
    ui::setTextColor(body, ui::ColorRole::OnSurfaceVariant);
    texts->addWidget(body);
    line->addLayout(texts, 1);
    column->addLayout(line);
  }
  column->addWidget(gotItButton(*t, content));
  auto* sheet = new ui::BottomSheet(anchor);
  sheet->setContent(content);
  co_await sheet->exec();
}

QCoro::Task<> showPrivacyNoteOnce(QWidget* anchor) {
  QPointer<QWidget> guard = anchor;
  if (!takeOnce(prefs::privacyNoteShown)) co_return;
  if (guard) co_await showPrivacySheet(guard);
}

QCoro::Task<> askLanguageOnce(HomeScreen* screen, QString current) {
  QPointer<HomeScreen> self = screen;
  if (!takeOnce(prefs::askedLanguageOnce) || !self) co_return;
  const auto t = l10n(screen);
  auto* content = new QWidget;
  QVBoxLayout* column = sheetColumn(content, 12, 0);
  auto* intro = new QVBoxLayout;
  intro->setContentsMargins(8, 0, 8, 12);
  intro->setSpacing(8);
  intro->addWidget(wrapped(t->languageAskTitle(), ui::TextStyle::TitleMedium, 800));
  intro->addWidget(wrapped(t->languageAskBody(), ui::TextStyle::BodySmall));
  column->addLayout(intro);
  auto* sheet = new ui::ResultSheet<QString>(screen);
  for (const QString& name : languageOptions()) {
    ui::Card* row = languageRow(*t, name, name == current);
    QObject::connect(row, &ui::Card::clicked, sheet, [sheet, name] { sheet->done(name); });
    column->addWidget(row);
  }
  sheet->setContent(content);
  const std::optional<QString> picked = co_await sheet->exec();
  if (!picked) co_return;
  prefs::preferredLanguage.set(*picked);
  Prefs::sync();
  spawn([](QString language) -> QCoro::Task<> {
    try {
      AccountUpdate update;
      update.preferredLanguage = language;
      co_await Api::instance().updateMe(update);
    } catch (const ApiException&) {
      // Kept here; settings sends it again when changed.
    } catch (const JsonTypeError&) {
      // Kept here; settings sends it again when changed.
    }
  }(*picked));
}

bool WidgetPromo::showing() { return g_promoShowing; }

QCoro::Task<> WidgetPromo::maybeShow(QWidget* anchor, int meetings) {
  if (meetings < 2 || g_promoShowing) co_return;
  QPointer<QWidget> guard = anchor;
  if (!takeOnce(prefs::widgetPromoShown) || !guard) co_return;
  const auto t = l10n(guard);
  co_await showPromo(guard, ui::Icon::Mic, t->widgetPromoTitle(), t->widgetPromoIos());
}

QCoro::Task<> WidgetPromo::showSelf(QWidget* anchor) {
  if (g_promoShowing || !anchor) co_return;
  const auto t = l10n(anchor);
  co_await showPromo(anchor, ui::Icon::SelfImprovement, t->selfWidgetPromoTitle(), t->selfWidgetPromoIos());
}

QCoro::Task<> reportOrphanedRecording(HomeScreen* screen) {
  QPointer<HomeScreen> self = screen;
  const std::optional<OrphanedRecording> orphan = takeOrphanedRecording();
  if (!orphan) co_return;
  const QJsonObject context{{QStringLiteral("platform"), platformName()},
                            {QStringLiteral("duration_sec"), qint64(std::llround(orphan->recordedSec()))},
                            {QStringLiteral("segments"), orphan->segments},
                            {QStringLiteral("recoverable"), orphan->recoverable}};
  Api::instance().reportClientEvent(QStringLiteral("recording_orphaned"),
                                    QStringLiteral("app did not reach a clean stop while recording"), context);
  if (!self) co_return;
  const auto t = l10n(self);
  ui::showMessage(self, orphan->recoverable ? t->orphanRecoverable() : t->orphanLost(), {}, {}, kOrphanMessageMs);
}

QCoro::Task<> showSelfWidgetSheet(QWidget* anchor) { co_await WidgetPromo::showSelf(anchor); }
