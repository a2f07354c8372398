/*
 * Puts the application through four combinations of language, theme and size and writes a PNG in
 * each. Both renderers hand their work to inEveryLook, which changes the application's locale and
 * theme before each call and sets English and light again after the last. One renderer builds a
 * fresh window per look; the other reuses a window the test has already brought to some state.
 */
#include "tests/support/screen_variants.h"

#include <QLayout>
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

#include "app/quorvanta_app.h"
#include "l10n/l10n.h"
#include "tests/support/screen_test.h"
#include "ui/theme.h"

namespace qvtest {

void inEveryLook(const std::function<void(const Look&)>& body) {
  const Look looks[] = {{"", "en", ui::Theme::Mode::Light, {460, 900}},
                        {"_dark", "en", ui::Theme::Mode::Dark, {460, 900}},
                        {"_ar", "ar", ui::Theme::Mode::Light, {460, 900}},
                        {"_wide", "en", ui::Theme::Mode::Light, {1280, 800}}};
  for (const Look& look : looks) {
    setInterfaceLocale(AppLocale{QString::fromLatin1(look.language)});
    QuorvantaApp::applyInterfaceLocale();
    ui::Theme::setMode(look.mode);
    body(look);
  }
  setInterfaceLocale(AppLocale{QStringLiteral("en")});
  QuorvantaApp::applyInterfaceLocale();
  ui::Theme::setMode(ui::Theme::Mode::Light);
}

void renderVariants(const QString& name, const std::function<QWidget*()>& make,
                    const std::function<bool(QWidget*)>& ready, const std::function<void(QWidget*)>& seen) {
  inEveryLook([&](const Look& look) {
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* screen = make();
    // The layout makes the screen a child of the window, so it is deleted with the window at the
    // end of each look.
    column->addWidget(screen);
    window->resize(look.size);
    window->show();
    const QString shot = name + QString::fromLatin1(look.suffix);
    SCOPED_TRACE(shot.toStdString());
    const bool settled = waitUntil([&] { return ready(screen); }, 5000);
    EXPECT_TRUE(settled) << "the screen never loaded";
    waitForAnimations();
    // `seen` may read state that exists only after loading, so it is skipped when the wait failed;
    // the PNG is still written.
    if (settled && seen) seen(screen);
    renderToPng(window.get(), shot, look.size);
  });
}

void renderVariants(QWidget* window, const QString& name) {
  // The looks lay the window out at other sizes, the last at 1280×800, so its own size is put back
  // afterwards.
  const QSize size = window->size();
  EXPECT_TRUE(waitForAnimations()) << "the layers never came to rest";
  inEveryLook([&](const Look& look) {
    runQueued();  // the new theme and direction reach every widget
    renderToPng(window, name + QString::fromLatin1(look.suffix), look.size);
  });
  window->resize(size);
  runQueued();
}

}  // namespace qvtest
