#pragma once
// The application's source of deep links ("quorvanta:" addresses): the link that started the
// program, and links that arrive while it runs. Both come from the deep-link plugin: the method
// channel "quorvanta/deep_links" ("getInitialLink", "listen", "cancel") and the calls "onLink"
// on "quorvanta/deep_links/events".

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

class DeepLinks : public QObject {
  Q_OBJECT
 public:
  static DeepLinks* instance();

  // The link the program was started with, or none (also when no plugin answers). Asked of the
  // plugin once; later calls give the same answer.
  QCoro::Task<std::optional<QString>> initialLink();

  // Starts the delivery of later links as linkReceived. Connecting to linkReceived does this by
  // itself; calling it again changes nothing.
  void listen();

  // Hands a link that reached the program another way (a later start of it) to the listeners.
  // While nothing listens (the program is still deciding what to show), the links are kept and
  // reach the first listener, in the order they came.
  void receive(const QString& link);

  // Hands a link to the listeners as if it had arrived (tests).
  void deliverForTest(const QString& link);
  // Forgets the initial link and the subscription, for a test that installs a new messenger.
  void resetForTest();

 signals:
  void linkReceived(const QString& link);

 protected:
  void connectNotify(const QMetaMethod& signal) override;

 private:
  DeepLinks() = default;

  std::optional<std::optional<QString>> _initialLink;
  void* _listeningOn = nullptr;  // the messenger that delivers later links
  QStringList _received;         // links handed over before anything listened
};
