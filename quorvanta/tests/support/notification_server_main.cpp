// The tests' notification service as a program, for a walk of the real app: serves on the session
// bus and writes each notification it shows as one JSON line to the file named by its argument.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

#include "notification_server.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: notification_server LOG_FILE\n");
    return 2;
  }
  const QString logPath = QString::fromLocal8Bit(argv[1]);
  qvtest::NotificationServer server;
  QString error;
  if (!server.serve(QDBusConnection::sessionBus(), &error)) {
    std::fprintf(stderr, "notification_server: cannot serve on the session bus: %s\n", qPrintable(error));
    return 1;
  }
  server.onNotify = [&](const qvtest::ReceivedNotification& n) {
    QFile log(logPath);
    if (!log.open(QIODevice::Append)) return;
    const QJsonObject line{{QStringLiteral("id"), qint64(n.id)},
                           {QStringLiteral("app"), n.appName},
                           {QStringLiteral("summary"), n.summary},
                           {QStringLiteral("body"), n.body},
                           {QStringLiteral("actions"), QJsonArray::fromStringList(n.actions)}};
    log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
  };
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
