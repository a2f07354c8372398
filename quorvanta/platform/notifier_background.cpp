/*
 * Keeps the program reachable through the notification area after its window closes while
 * reminders wait. windowClosing decides whether to stay and shows the icon with its menu; a click
 * there, or a call to bringForward, shows the window and gives up the icon, and the quit entry
 * ends the stay through the window's quit callback. The icon is the shared one of appTrayIcon, so
 * the area tracks whether it is using it.
 */
#include "platform/notifier_background.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "platform/notifier_area.h"

namespace {

class SystemNotificationArea : public NotificationArea {
 public:
  bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

  void show(const QString& tooltip, const QString& openText, const QString& quitText) override {
    QSystemTrayIcon* icon = appTrayIcon();
    // Menu and connections are made once; a second connect would emit openRequested twice per
    // click.
    if (!_menu) {
      _menu = std::make_unique<QMenu>();
      _open = _menu->addAction(QString(), this, &NotificationArea::openRequested);
      _quit = _menu->addAction(QString(), this, &NotificationArea::quitRequested);
      connect(icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The shared icon can stay visible after hide(), and clicks on it then are not requests to
        // open.
        if (_shown && (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick))
          emit openRequested();
      });
    }
    _open->setText(openText);
    _quit->setText(quitText);
    icon->setContextMenu(_menu.get());
    icon->setToolTip(tooltip);
    icon->show();
    _shown = true;
  }

  void tell(const QString& title, const QString& text) override {
    appTrayIcon()->showMessage(title, text, QSystemTrayIcon::Information);
  }

  void hide() override {
    if (!_shown) return;
    _shown = false;
    QSystemTrayIcon* icon = appTrayIcon();
    // Detached first, since the icon may remain in the area for notifications.
    icon->setContextMenu(nullptr);
    releaseAppTrayIcon();
  }

 private:
  // Owned here because setContextMenu does not take ownership of the menu.
  std::unique_ptr<QMenu> _menu;
  QAction* _open = nullptr;
  QAction* _quit = nullptr;
  bool _shown = false;
};

}  // namespace

std::unique_ptr<NotificationArea> makeSystemNotificationArea() { return std::make_unique<SystemNotificationArea>(); }

BackgroundReminders::BackgroundReminders(std::unique_ptr<NotificationArea> area, Window window,
                                         std::function<Texts()> texts, std::function<bool()> waiting,
                                         std::function<bool()> firstStay)
    : _area(std::move(area)),
      _window(std::move(window)),
      _texts(std::move(texts)),
      _waiting(std::move(waiting)),
      _firstStay(std::move(firstStay)) {
  // `area` must not be null, whereas the callbacks may be empty and are tested before use.
  connect(_area.get(), &NotificationArea::openRequested, this, &BackgroundReminders::bringForward);
  connect(_area.get(), &NotificationArea::quitRequested, this, [this] {
    _area->hide();
    if (_window.quit) _window.quit();
  });
}

bool BackgroundReminders::available() const { return _area->available(); }

bool BackgroundReminders::windowClosing() {
  if (!_waiting || !_waiting() || !available()) return false;
  const Texts texts = _texts ? _texts() : Texts{};
  _area->show(texts.tooltip, texts.open, texts.quit);
  _inBackground = true;
  // Asked only once the icon is shown, since the message is displayed through it.
  if (_firstStay && _firstStay()) _area->tell(texts.tooltip, texts.howToQuit);
  return true;
}

void BackgroundReminders::bringForward() {
  if (_window.show) _window.show();
  // Notifier::deliverTap also calls this while the window is open; the icon is then left alone.
  if (!_inBackground) return;
  _inBackground = false;
  _area->hide();
}
