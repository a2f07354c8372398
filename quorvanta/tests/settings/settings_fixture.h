#pragma once
// The fixture of the settings screens' tests: the local service with a registered device,
// English texts, a window with a navigator, and helpers to answer the sheets and dialogs that the
// screens open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

#include "api/api.h"
#include "app/app_routes.h"
#include "core/async.h"
#include "features/app_context.h"
#include "features/recording_session.h"
#include "features/settings/font_prefs.h"
#include "l10n/l10n.h"
#include "tests/support/api_fixture.h"
#include "ui/kit.h"
#include "ui/navigator.h"

namespace settingstest {

class SettingsFixture : public apitest::ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    setInterfaceLocale(AppLocale(u"en"));
    FontPrefs::resetForTest();
    registerDevice();
    window = new Navigator;
    window->setRoot(new QWidget);
    Routes::install(window, appRoutes());
    AppContext context = AppContext::shipped();  // as on the app's window
    AppContext::install(window, std::move(context));
    window->resize(460, 900);
    window->show();
  }
  void TearDown() override {
    delete window;
    QCoreApplication::processEvents();
    ui::Theme::setMode(ui::Theme::Mode::Light);
    setInterfaceLocale(AppLocale(u"en"));
    ApiFixture::TearDown();
  }

  // Gives the window the app's routes, changed by `change` (a recorder where a test watches).
  void installRoutes(const std::function<void(Routes&)>& change) {
    Routes routes = appRoutes();
    change(routes);
    Routes::install(window, std::move(routes));
  }

  // Pushes the page and waits until it shows.
  template <class P>
  P* open(P* page) {
    spawn(pushPage(window, page));
    EXPECT_TRUE(qvtest::waitUntil([&] { return window->currentWidget() == page; }));
    return page;
  }
  static QCoro::Task<> pushPage(Navigator* navigator, Page* page) { co_await navigator->push(page); }

  // The overlay (sheet or dialog) open now; fails the test when none opens.
  ui::Overlay* overlay() {
    ui::Overlay* found = nullptr;
    qvtest::waitUntil([&] {
      for (auto* o : window->findChildren<ui::Overlay*>())
        if (o->isOpen()) found = o;
      return found != nullptr;
    });
    EXPECT_TRUE(found) << "no sheet or dialog opened";
    return found;
  }
  // The top overlay once `depth` overlays are open (a dialog over a sheet: 2).
  ui::Overlay* overlayAt(int depth) {
    QList<ui::Overlay*> open;
    qvtest::waitUntil([&] {
      open.clear();
      for (auto* o : window->findChildren<ui::Overlay*>())
        if (o->isOpen()) open << o;
      return open.size() >= depth;
    });
    EXPECT_GE(open.size(), depth) << "the expected dialog did not open";
    return open.size() >= depth ? open.last() : nullptr;
  }
  bool overlayOpen() {
    for (auto* o : window->findChildren<ui::Overlay*>())
      if (o->isOpen()) return true;
    return false;
  }
  // Answers the open overlay and lets it close.
  void answer(const QVariant& value) {
    QPointer<ui::Overlay> o = overlay();
    if (!o) return;
    // An empty value dismisses the layer; otherwise each kind of layer takes its own kind of answer.
    if (!value.isValid())
      o->dismiss();
    else if (auto* yesNo = dynamic_cast<ui::ResultDialog<bool>*>(o.data()))
      yesNo->done(value.toBool());
    else if (auto* choice = dynamic_cast<ui::ResultSheet<QString>*>(o.data()))
      choice->done(value.toString());
    else if (auto* row = dynamic_cast<ui::ResultSheet<int>*>(o.data()))
      row->done(value.toInt());
    else if (auto* option = dynamic_cast<ui::ResultDialog<int>*>(o.data()))
      option->done(value.toInt());
    else
      ADD_FAILURE() << "the open layer takes no answer";
    qvtest::waitUntil([&] { return !o || !o->isOpen(); });
    QCoreApplication::processEvents();
  }
  // Types into the open dialog's text field and presses its filled button (value 1).
  void typeAndConfirm(const QString& text) {
    ui::Overlay* o = overlay();
    if (!o) return;
    auto* field = o->findChild<ui::TextField*>();
    EXPECT_TRUE(field);
    if (field) field->setText(text);
    answer(1);
  }

  // The JSON bodies of the PATCH /api/me requests so far.
  QList<QJsonObject> patches() const {
    QList<QJsonObject> out;
    for (const auto& r : logged("PATCH", "/api/me"))
      out << QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
    return out;
  }
  bool waitForPatches(int count) {
    return qvtest::waitUntil([&] { return patches().size() >= count; });
  }

  QString messageText() {
    qvtest::waitUntil([&] { return ui::MessageBar::current(window) != nullptr; }, 2000);
    auto* bar = ui::MessageBar::current(window);
    return bar ? bar->text() : QString();
  }

  // Signs the device in with an e-mail code.
  void signIn(const QString& email) {
    ASSERT_TRUE(apitest::run(api().account().otpRequest(email)).ok());
    const auto code = svc().lastOtpCode(email.toStdString());
    ASSERT_TRUE(code);
    ASSERT_TRUE(apitest::run(api().account().otpVerify(email, QString::fromStdString(*code))).ok());
    svc().clearRequests();
  }

  Navigator* window = nullptr;
};

// The looks the screens' renderings show: light and dark at 460×900, Arabic (right to left) and a
// wide window.
struct Variant {
  const char* name;
  bool dark;
  bool arabic;
  QSize size;
};
inline const Variant kVariants[] = {
    {"light", false, false, {460, 900}},
    {"dark", true, false, {460, 900}},
    {"ar", false, true, {460, 900}},
    {"wide", false, false, {1280, 800}},
};

// A rendering test run once per look; `render("settings_page")` writes settings_page_<look>.png.
class ScreensPngTest : public SettingsFixture, public ::testing::WithParamInterface<Variant> {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    const Variant& v = GetParam();
    ui::Theme::setMode(v.dark ? ui::Theme::Mode::Dark : ui::Theme::Mode::Light);
    if (v.arabic) {
      setInterfaceLocale(AppLocale(u"ar"));
      window->setLayoutDirection(Qt::RightToLeft);
    }
    window->resize(v.size);
  }
  QString render(const QString& screen) {
    const Variant& v = GetParam();
    EXPECT_TRUE(qvtest::waitForAnimations());  // sheets and dialogs finish rising
    return qvtest::renderToPng(window, QStringLiteral("%1_%2").arg(screen, v.name), v.size);
  }
};

}  // namespace settingstest
