// Memory of a large recording upload: uploads a 200 MB file to the local service (in-process) and
// prints the peak resident memory of the upload against the program's figure just before it.
// The file is streamed from disk, so the two stay close. Run by hand:
//   api_upload_memory [size in MB]

#include "api/api.h"
#include "store/prefs.h"
#include "tests/api/process_memory.h"
#include "tests/api/run_task.h"
#include "tests/support/audio_files.h"

#include <quorvanta_service/service.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
  Prefs::useTemporaryFile();
  QTemporaryDir dir;
  quorvanta::service::ServiceOptions options;
  options.dataDir = dir.filePath("service").toStdString();
  quorvanta::service::Service service(options);
  service.start();

  Api& api = Api::instance();
  api.session().setBaseUrl(QString::fromStdString(service.baseUrl()));
  api.session().setCredentialStore(std::make_unique<InMemoryCredentialStore>());
  if (!apitest::run(api.session().init()).ok()) {
    std::fprintf(stderr, "registration failed\n");
    return 1;
  }

  // A warm-up upload, so that everything the upload path loads is already counted as idle.
  const QString small = dir.filePath("1.wav");
  {
    QFile f(small);
    f.open(QIODevice::WriteOnly);
    f.write(audiofiles::wav(16000, 1, 64 * 1024));  // the service takes only audio
  }
  if (!apitest::run(api.upload().uploadMeeting(small, {}, std::nullopt, std::nullopt)).ok()) {
    std::fprintf(stderr, "warm-up upload failed\n");
    return 1;
  }

  const QString large = dir.filePath("2.wav");
  {
    QFile f(large);
    f.open(QIODevice::WriteOnly);
    const QByteArray chunk(1 << 20, 'a');
    f.write(audiofiles::wavHeader(16000, std::uint32_t(megabytes << 20)));  // the service takes only audio
    for (qint64 i = 0; i < megabytes; ++i) f.write(chunk);
  }

  apitest::resetPeak();
  const long idleKb = apitest::statusKb("VmRSS").value_or(-1);
  qint64 lastSent = 0, total = 0;
  const auto outcome = apitest::run(api.upload().uploadMeeting(
                                        large,
                                        [&](qint64 sent, qint64 all) {
                                          lastSent = sent;
                                          total = all;
                                        },
                                        std::nullopt, std::nullopt),
                                    600000);
  const long peakKb = apitest::statusKb("VmHWM").value_or(-1);
  if (!outcome.ok()) {
    std::fprintf(stderr, "upload failed\n");
    return 1;
  }
  std::printf("upload of %lld MB: idle %ld kB, peak %ld kB, peak - idle %ld kB (%.1f MB); progress %lld of %lld\n",
              static_cast<long long>(megabytes), idleKb, peakKb, peakKb - idleKb, (peakKb - idleKb) / 1024.0,
              static_cast<long long>(lastSent), static_cast<long long>(total));
  const auto upload = service.lastUpload();
  std::printf("service received %llu of %llu bytes\n",
              static_cast<unsigned long long>(upload ? upload->bytesReceived : 0),
              static_cast<unsigned long long>(upload && upload->contentLength ? *upload->contentLength : 0));
  return peakKb - idleKb <= 16 * 1024 ? 0 : 2;
}
