#pragma once
// One running copy of the program per user, on Linux. (The Windows program keeps its one copy
// itself, before it loads the application: see host/windows/running_copy.h.) The first copy claims
// a per-user lock and listens on a local socket; a later start finds the lock taken, hands its
// launch link to the first copy over the socket and ends. The first copy reports each hand-over as
// activated(link), with an empty link when the later start had none.
//
// Usage (start-up):
//   auto* instance = new SingleInstance(SingleInstance::userKey(), app);
//   if (instance->claim() == SingleInstance::Role::Secondary) {
//     co_await instance->handOver(link);      // link may be empty
//     QCoreApplication::quit();
//   }
//   connect(instance, &SingleInstance::activated, window, [](const QString& link) { … });
//
// The lock and the socket live in the user's runtime folder, which only the user can open. A lock
// left by a copy that crashed is taken over. A first copy that cannot listen says so (listening(),
// listenError()) and lets go of the lock, so that a later start runs as a copy of its own instead
// of waiting for an answer that cannot come.

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

class QLocalServer;

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Role { Primary, Secondary };

  // `key`: a path prefix for the lock and the socket, unique to the user (userKey()).
  explicit SingleInstance(QString key, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The key of the signed-in user of this computer.
  static QString userKey();

  // Primary: this is the first copy; it listens from now on (unless listening() is false).
  // Secondary: another copy runs.
  Role claim();
  // Whether a claimed first copy listens for later starts; when not, why.
  bool listening() const;
  QString listenError() const { return _listenError; }
  // In a secondary copy: hands `link` (possibly empty) to the first copy. True when the first
  // copy took it within `limit`.
  QCoro::Task<bool> handOver(QString link, std::chrono::milliseconds limit = std::chrono::seconds(3));

  // The longest link that is passed on; a longer one is dropped as invalid.
  static constexpr int kMaxLinkBytes = 8192;

 signals:
  // In the first copy: a later start handed over its link (empty: it had none).
  void activated(const QString& link);

 protected:
  void connectNotify(const QMetaMethod& signal) override;

 private:
  class Lock;
  void _accept();
  void _deliver(const QString& link);
  QString _serverName() const;

  QString _key;
  std::unique_ptr<Lock> _lock;
  QLocalServer* _server = nullptr;
  QString _listenError;
  QStringList _waiting;  // hand-overs that came before anything listened
};
