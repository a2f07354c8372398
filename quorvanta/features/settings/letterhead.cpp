/*
 * Shows and edits the name, logo, accent colour and footer line held in the settings page's
 * account copy. The sheet asks the questions, while the page's coroutines change the copy, call
 * the service and report failures. Name, colour and footer line are changed locally before they
 * are sent; the logo flag changes only after the service has answered. The tiles hold no values of
 * their own: refresh() fills them from the page each time.
 */
#include "features/settings/letterhead.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_tiles.h"
#include "l10n/bidi_text.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kSwatchSize = 24;  // a colour to choose

}  // namespace

namespace {

// One line of text in a dialog: the trimmed text, an empty text when the dismissing button
// answers empty, or none when dismissed.
struct LineAsk {
  QString title;
  QString initial;
  QString hint;
  QString dismissText;
  QString okText;
  // Zero sets no limit on the field.
  int maxLength = 0;
  bool dismissGivesEmpty = false;
  Qt::InputMethodHints hints = Qt::ImhNone;
};

// The dialog itself answers only true or false, and the text travels beside it. Callers must keep
// the two empty-looking results apart: none means leave everything alone, while an empty text is a
// real answer that clears the value.
QCoro::Task<std::optional<QString>> askLine(QWidget* anchor, LineAsk ask) {
  // True: the text is saved; false: the dismissing button answers an empty text.
  auto* dialog = new ui::ResultDialog<bool>(anchor);
  dialog->setTitle(ask.title);
  auto* field = new ui::TextField;
  field->setText(ask.initial);
  if (ask.maxLength > 0) field->setMaxLength(ask.maxLength);
  field->setPlaceholder(ask.hint);
  field->setAccessibleName(ask.title);
  field->lineEdit()->setAccessibleName(ask.title);
  field->lineEdit()->setInputMethodHints(ask.hints);
  // Shared with the change handler, so the text can be read after exec() without touching the
  // field. It starts as the initial text because saving without an edit sends no change.
  auto text = std::make_shared<QString>(ask.initial);
  QObject::connect(field, &ui::TextField::textChanged, field, [text](const QString& now) { *text = now; });
  QObject::connect(field, &ui::TextField::submitted, dialog, [dialog] { dialog->done(true); });
  dialog->setContent(field);
  // The same button position has two meanings: either it answers false, which becomes an empty
  // text below, or it cancels like any other dismissal.
  if (ask.dismissGivesEmpty)
    dialog->addButton(ask.dismissText, false);
  else
    dialog->addCancelButton(ask.dismissText);
  dialog->addButton(ask.okText, true, ui::Button::Variant::Filled);
  dialog->setInitialFocus(field->lineEdit());
  const std::optional<bool> saved = co_await dialog->exec();
  if (!saved) co_return std::nullopt;
  if (!*saved) co_return QString();
  co_return text->trimmed();
}

// A missing account reads as an empty field, so callers need only one test for "not set".
QString textAt(const std::optional<qv::AccountProfile>& me, QString qv::AccountProfile::*field) {
  return me ? (*me).*field : QString();
}

}  // namespace

std::optional<QColor> brandColorOf(const QString& text) {
  static const QRegularExpression valid(QStringLiteral("^#[0-9a-fA-F]{6}$"));
  if (!valid.match(text).hasMatch()) return std::nullopt;
  // The pattern has already checked the digits, so the conversion's success flag is not asked for.
  // The top byte makes the colour opaque: "#1A2b3C" gives 0xFF1A2B3C.
  const uint rgb = text.mid(1).toUInt(nullptr, 16);
  return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

QString letterheadRowSubtitle(const std::optional<qv::AccountProfile>& me, const AppLocalizations& t) {
  const QString name = textAt(me, &qv::AccountProfile::brandName);
  if (name.isEmpty()) return t.letterheadTileSubtitle();
  QStringList parts{name};
  // A name that is not empty proves that the account is there, so it is dereferenced without
  // another test.
  if (me->brandLogo) parts << t.letterheadLogoWord();
  // Any colour text counts here, even one that brandColorOf() cannot read.
  if (!textAt(me, &qv::AccountProfile::brandColor).isEmpty()) parts << t.letterheadColorWord();
  return joinIsolated(parts, u" · ");
}

bool logoFileAcceptable(const QString& path) {
  const QFileInfo info(path);
  // The cheap checks come before the file is opened as an image. A file of exactly 2097152 bytes
  // still passes; one byte more does not.
  if (!info.isFile() || info.size() <= 0 || info.size() > kMaxLogoBytes) return false;
  QImageReader reader(path);
  // The format comes from the file's content and not its extension, so a text file renamed to .png
  // is refused and a PNG with another extension is accepted.
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format().toLower();
  if (format != "png" && format != "jpeg" && format != "jpg" && format != "webp") return false;
  return reader.canRead() && reader.size().isValid();
}

// ---- the sheet ----

LetterheadSheet::LetterheadSheet(SettingsScreen* screen) : _screen(screen) {
  auto t = l10n(screen);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(m::insetSheetMargins);
  column->setSpacing(m::none);
  auto* heading = ui::label(t->pdfLetterheadTitle(), ui::TextStyle::TitleLarge);
  ui::setTextStyle(heading, ui::TextStyle::TitleLarge, m::bold);
  heading->setContentsMargins(m::sides(m::insetTextPadding, m::none, m::lineGap));
  column->addWidget(heading);
  auto* subtitle = ui::label(t->letterheadSubtitle(), ui::TextStyle::BodySmall);
  subtitle->setWordWrap(true);
  subtitle->setContentsMargins(m::sides(m::insetTextPadding, m::none, m::itemGap));
  ui::setTextColor(subtitle, ui::ColorRole::OnSurfaceVariant);
  column->addWidget(subtitle);

  // The company, logo and colour tiles start without a title; refresh() supplies it at the end of
  // the constructor.
  _company = new SettingsTile(ui::Icon::Edit);
  _company->setChevron(true);
  connect(_company, &SettingsTile::clicked, this, [this] { spawn(_editCompanyName()); });
  _logo = new SettingsTile(ui::Icon::Upload);
  auto* remove = new ui::IconButton(ui::Icon::Delete, t->removeLogo());
  connect(remove, &QAbstractButton::clicked, this, [this] { spawn(_removeLogo()); });
  // The delete button sits inside the clickable logo tile and has its own handler. refresh() hides
  // it while there is no logo.
  _logo->addTrailing(remove);
  connect(_logo, &SettingsTile::clicked, this, [this] { spawn(_uploadLogo()); });
  _color = new SettingsTile;
  _color->setChevron(true);
  connect(_color, &SettingsTile::clicked, this, [this] { spawn(_colorFromWebsite()); });
  _footer = new SettingsTile(ui::Icon::Document);
  _footer->setTitle(t->footerLineTitle());
  _footer->setChevron(true);
  connect(_footer, &SettingsTile::clicked, this, [this] {
    if (_screen) spawn(_screen->_editBrandLine());
  });
  for (auto* row : {_company, _logo, _color, _footer}) column->addWidget(row);
  // Must stay after the creation of all four tiles, since refresh() uses each of them.
  refresh();
}

void LetterheadSheet::refresh() {
  // The page is held by a guarded pointer, which turns null once the page is destroyed.
  if (!_screen) return;
  auto t = l10n(_screen);
  const std::optional<qv::AccountProfile>& me = _screen->_state.me;
  const QString name = textAt(me, &qv::AccountProfile::brandName);
  const QString colorText = textAt(me, &qv::AccountProfile::brandColor);
  const bool logo = me && me->brandLogo;
  // None for an empty or unreadable text; the tile then falls back to the plain circle and the
  // title without a value.
  const std::optional<QColor> color = brandColorOf(colorText);

  _company->setTitle(name.isEmpty() ? t->companyName() : name);
  _company->setSubtitle(name.isEmpty() ? t->companyNameSubtitle() : QString());

  _logo->setIcon(logo ? ui::Icon::CheckCircle : ui::Icon::Upload);
  _logo->setTitle(logo ? t->logoUploaded() : t->addALogo());
  _logo->setSubtitle(t->logoSubtitle());
  // With a logo the tile offers removal in place of the chevron. Clicking the tile itself still
  // starts an upload, which is how a logo is replaced.
  _logo->setChevron(!logo);
  // No member keeps the delete button, so it is found by its type; another icon button added to
  // this tile would be shown and hidden with it.
  for (auto* button : _logo->findChildren<ui::IconButton*>()) button->setVisible(logo);

  if (color) {
    _color->setLeading(new Disc(kSwatchSize, *color));
    _color->setTitle(t->accentColorWithHex(colorText));
  } else {
    _color->setIcon(ui::Icon::Circle);
    _color->setTitle(t->accentColor());
  }
  _color->setSubtitle(t->accentColorSubtitle());

  const QString line = textAt(me, &qv::AccountProfile::brandLine);
  _footer->setSubtitle(line.isEmpty() ? t->brandFooterHint() : line);
}

// The sheet asks; what is sent, and what the page says about it, is the page's: it goes on when
// the sheet is closed and the page is still there.

BoundTask<> LetterheadSheet::_editCompanyName() {
  auto t = l10n(_screen);
  LineAsk ask{t->companyName(), textAt(_screen->_state.me, &qv::AccountProfile::brandName),
              QString(),        t->cancel(),
              t->save(),        80};
  const std::optional<QString> name = co_await askLine(this, ask);
  if (!name) co_return;
  // An empty name is passed on and clears the stored one. The missing second value leaves the
  // colour untouched.
  co_await _screen->_saveLetterhead(*name, std::nullopt);
}

QCoro::Task<> LetterheadSheet::_uploadLogo() { return _screen->_uploadLogo(); }

QCoro::Task<> LetterheadSheet::_removeLogo() { return _screen->_removeLogo(); }

// One dialog covers two actions. Its dismissing button clears the colour, while a website leads to
// a request for that site's colours and a second dialog to pick from them. Leaving either dialog
// without an answer changes nothing.
BoundTask<> LetterheadSheet::_colorFromWebsite() {
  auto t = l10n(_screen);
  LineAsk ask{t->yourWebsite(), QString(), QStringLiteral("example.com"), t->clearColor(), t->fetchColors()};
  ask.dismissGivesEmpty = true;
  ask.hints = Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText;
  const std::optional<QString> site = co_await askLine(this, ask);
  if (!site) co_return;
  // Reached by the clearing button and also by confirming a blank field, since askLine() trims the
  // text: "  " clears the colour too.
  if (site->isEmpty()) {
    co_await _screen->_saveLetterhead(std::nullopt, QString());
    co_return;
  }
  const QStringList colors = co_await _screen->_brandColorsOf(*site);
  // _brandColorsOf() has already shown a message for a failure or an empty result, so nothing more
  // is said here.
  if (colors.isEmpty()) co_return;

  auto* dialog = new ui::ResultDialog<int>(this);
  dialog->setTitle(t->pickYourColor());
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(m::noMargins);
  rows->setSpacing(m::none);
  for (int i = 0; i < colors.size(); ++i) {
    auto* option = new SettingsTile;
    // A colour text the service sent in another form shows without a swatch.
    if (const auto color = brandColorOf(colors[i])) option->setLeading(new Disc(kSwatchSize, *color));
    option->setTitle(colors[i]);
    QObject::connect(option, &SettingsTile::clicked, dialog, [dialog, i] { dialog->done(i); });
    rows->addWidget(option);
  }
  dialog->setContent(list);
  const std::optional<int> chosen = co_await dialog->exec();
  if (!chosen) co_return;
  // The text is saved just as the service sent it, including one that was listed without a swatch.
  co_await _screen->_saveLetterhead(std::nullopt, colors.value(*chosen));
}

// ---- the settings page's part ----

QString SettingsScreen::_letterheadSubtitle() const { return letterheadRowSubtitle(_state.me, *l10n(this)); }

BoundTask<> SettingsScreen::_letterheadSheet() {
  auto* sheet = new ui::BottomSheet(this);
  auto* content = new LetterheadSheet(this);
  // Kept on the page so that its refresh() can reach the open sheet as well.
  _letterhead = content;
  sheet->setContent(content);
  sheet->setInitialFocus(content->_company);
  co_await sheet->exec();
}

// Each argument has three states: none keeps the field, an empty text clears it, and any other
// text replaces it. The same optionals go into the update, so a colour change does not carry the
// name along.
BoundTask<> SettingsScreen::_saveLetterhead(std::optional<QString> newName, std::optional<QString> newColor) {
  // Without a loaded account the edit starts from a blank profile.
  qv::AccountProfile next = _state.me.value_or(qv::AccountProfile());
  if (newName) next.brandName = *newName;  // an empty text clears it
  if (newColor) next.brandColor = *newColor;
  // Shown before the service answers. If the update fails, the user gets a message and the local
  // value stays as entered.
  _state.me = std::move(next);
  refresh();  // the page and the sheet
  AccountUpdate update;
  update.brandName = newName;
  update.brandColor = newColor;
  if (!co_await attempt(_api().account().updateMe(update)))
    ui::showMessage(this, systemL10n()->couldNotSaveTryAgain());
}

BoundTask<> SettingsScreen::_uploadLogo() {
  // A copy: the picker runs on even if the window's context is replaced meanwhile.
  const AppContext::PickImageFile pick = AppContext::of(this).pickLogoFile;
  const std::optional<QString> path = co_await pick(this);
  // No file was picked, so this ends without a message.
  if (!path || path->isEmpty()) co_return;
  // Only a readable PNG, JPEG or WebP image within the service's limit is sent.
  if (!logoFileAcceptable(*path)) {
    ui::showMessage(this, l10n(this)->couldNotUploadLogo());
    co_return;
  }
  try {
    co_await _api().settings().uploadBrandLogo(*path);
    // An exception from the upload skips this line, so the sheet reports a logo only once the
    // service has taken it.
    _changeMe([](qv::AccountProfile& me) { me.brandLogo = true; });
  } catch (const ApiError& error) {  // the service's failure or an answer of the wrong shape
    ui::showMessage(this, errorText(error));
  } catch (const FileError& error) {
    ui::showMessage(this, errorText(error));
  }
}

BoundTask<> SettingsScreen::_removeLogo() {
  // A failed deletion returns before the flag is cleared, so the sheet goes on showing the logo
  // that is still stored.
  if (!co_await attempt(_api().settings().deleteBrandLogo())) {
    ui::showMessage(this, systemL10n()->couldNotRemoveTryAgain());
    co_return;
  }
  _changeMe([](qv::AccountProfile& me) { me.brandLogo = false; });
}

// An empty list stands for both a failed request and a site without colours. A message is shown in
// either case, and _colorFromWebsite() relies on that.
BoundTask<QStringList> SettingsScreen::_brandColorsOf(QString site) {
  const auto colors = co_await attempt(_api().settings().brandSiteColors(site));
  if (!colors) {
    ui::showMessage(this, errorText(colors.error()));
    co_return {};
  }
  if (colors->isEmpty()) ui::showMessage(this, systemL10n()->noBrandColorsFound());
  co_return *colors;
}

BoundTask<> SettingsScreen::_editBrandLine() {
  auto t = l10n(this);
  LineAsk ask{t->pdfFooterLineTitle(),
              textAt(_state.me, &qv::AccountProfile::brandLine),
              t->brandFooterHint(),
              t->cancel(),
              t->save(),
              80};
  const std::optional<QString> line = co_await askLine(this, ask);
  if (!line) co_return;
  // The local copy changes first and the update is sent without waiting for its result. An empty
  // line is a valid answer and brings back the hint text in the footer tile.
  _changeMe([line = *line](qv::AccountProfile& me) { me.brandLine = line; });
  AccountUpdate update;
  update.brandLine = *line;
  _sendAndForget(update);
}
