#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/async.h"

// The user's lock: an advisory lock on the lock file, held while its descriptor is open. The
// system lets go of it when the process ends, however it ends, so a copy that crashed leaves no
// lock behind; nothing is written to the file, so taking the lock waits for no disk.
class SingleInstance::Lock {
 public:
  explicit Lock(const QString& path) {
    _fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_fd >= 0 && ::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(_fd);
      _fd = -1;
    }
  }
  ~Lock() {
    if (_fd >= 0) ::close(_fd);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  bool held() const { return _fd >= 0; }

 private:
  int _fd = -1;
};

namespace {

// A hand-over is one line: the link in UTF-8 and "\n". The first copy answers "ok\n".
constexpr char kAck[] = "ok\n";

bool validLink(const QByteArray& line) {
  if (line.size() > SingleInstance::kMaxLinkBytes) return false;
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20) return false;  // no control characters
  return true;
}

}  // namespace

SingleInstance::SingleInstance(QString key, QObject* parent) : QObject(parent), _key(std::move(key)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::userKey() {
  // The runtime folder belongs to the user alone (Qt creates it with mode 0700 when it is missing).
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return QDir(folder).filePath(QStringLiteral("quorvanta"));
}

QString SingleInstance::_serverName() const { return _key + QStringLiteral(".sock"); }

SingleInstance::Role SingleInstance::claim() {
  if (_server) return Role::Primary;
  _lock = std::make_unique<Lock>(_key + QStringLiteral(".lock"));
  if (!_lock->held()) {
    _lock.reset();
    return Role::Secondary;
  }
  // A socket left behind by a copy that crashed would keep listen() from working.
  QLocalServer::removeServer(_serverName());
  _server = new QLocalServer(this);
  _server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!_server->listen(_serverName())) {
    // Nobody could reach this copy: keeping the lock would make every later start wait for an
    // answer and end. Without it a later start runs as a copy of its own.
    _listenError = _server->errorString();
    delete _server;
    _server = nullptr;
    _lock.reset();
    return Role::Primary;
  }
  _listenError.clear();
  connect(_server, &QLocalServer::newConnection, this, &SingleInstance::_accept);
  return Role::Primary;
}

bool SingleInstance::listening() const { return _server && _server->isListening(); }

void SingleInstance::_deliver(const QString& link) {
  // Behind links still waiting for their delivery it waits too, to keep the order.
  if (_waiting.isEmpty() && isSignalConnected(QMetaMethod::fromSignal(&SingleInstance::activated)))
    emit activated(link);
  else
    _waiting.append(link);
}

void SingleInstance::connectNotify(const QMetaMethod& signal) {
  if (signal != QMetaMethod::fromSignal(&SingleInstance::activated) || _waiting.isEmpty()) return;
  // From the event loop: the connection being made is complete by then.
  QMetaObject::invokeMethod(
      this,
      [this] {
        const QStringList waiting = std::exchange(_waiting, {});
        for (const QString& link : waiting) emit activated(link);
      },
      Qt::QueuedConnection);
}

void SingleInstance::_accept() {
  while (QLocalSocket* socket = _server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that does not finish its line soon is dropped.
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        // Nothing arrives beyond one line; a peer that sends more is dropped.
        if (socket->bytesAvailable() > kMaxLinkBytes + 1) socket->abort();
        return;
      }
      QByteArray line = socket->readLine(kMaxLinkBytes + 2);
      line.chop(1);
      socket->write(kAck);
      socket->flush();
      socket->disconnectFromServer();
      if (validLink(line)) _deliver(QString::fromUtf8(line));
    });
  }
}

namespace {

// Waits until `good` is emitted (true), or the socket fails or closes, or `ms` pass (false).
template <typename Signal>
QCoro::Task<bool> waitFor(QLocalSocket* socket, Signal good, qint64 ms) {
  Completer<bool> outcome;
  QObject scope;  // the connections end with this wait
  QObject::connect(socket, good, &scope, [outcome] { outcome.complete(true); });
  QObject::connect(socket, &QLocalSocket::errorOccurred, &scope, [outcome] { outcome.complete(false); });
  QObject::connect(socket, &QLocalSocket::disconnected, &scope, [outcome] { outcome.complete(false); });
  QTimer::singleShot(std::max<qint64>(0, ms), &scope, [outcome] { outcome.complete(false); });
  co_return co_await outcome;
}

}  // namespace

QCoro::Task<bool> SingleInstance::handOver(QString link, std::chrono::milliseconds limit) {
  QByteArray line = link.toUtf8();
  if (!validLink(line)) line.clear();  // the first copy still comes forward
  line.append('\n');
  const QString name = _serverName();
  const QDeadlineTimer deadline(limit);
  auto socket = std::make_unique<QLocalSocket>();
  // The first copy may have taken the lock a moment ago and not listen yet.
  while (true) {
    socket->connectToServer(name);
    if (socket->state() == QLocalSocket::ConnectedState) break;
    if (socket->state() != QLocalSocket::UnconnectedState &&
        co_await waitFor(socket.get(), &QLocalSocket::connected, deadline.remainingTime()))
      break;
    socket->abort();
    if (deadline.hasExpired()) co_return false;
    co_await sleepFor(std::chrono::milliseconds(50));
  }
  socket->write(line);
  QByteArray answer;
  while (!answer.contains('\n')) {
    if (socket->bytesAvailable() == 0 &&
        !co_await waitFor(socket.get(), &QLocalSocket::readyRead, deadline.remainingTime())) {
      answer += socket->readAll();  // the answer may have come with the close
      break;
    }
    answer += socket->readAll();
  }
  co_return answer == kAck;
}
