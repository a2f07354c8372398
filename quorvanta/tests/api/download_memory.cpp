// Memory of a large export download: downloads a 200 MB export from a bare local server that
// produces the body as it is taken, and prints the peak resident memory of the download against
// the program's figure just before it. The answer is written to disk as it arrives, so the two
// stay close. Run by hand:
//   api_download_memory [size in MB]

#include "api/api.h"
#include "platform/credential_store.h"
#include "tests/api/api_test_peer.h"
#include "store/prefs.h"
#include "tests/api/process_memory.h"
#include "tests/api/run_task.h"
#include "tests/api/streaming_server.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
  Prefs::useTemporaryFile();
  QTemporaryDir dir;

  apitest::StreamingServer server;
  server.contentDisposition = "attachment; filename=\"export.zip\"";
  Api& api = Api::instance();
  api.session().setBaseUrl(server.baseUrl());
  api.session().setCredentialStore(std::make_unique<InMemoryCredentialStore>());
  ApiTestPeer::setToken(QStringLiteral("local"));
  api.downloads().downloadFolder = dir.path();

  // A warm-up download, so that everything the download path loads is already counted as idle.
  server.bodySize = 64 * 1024;
  if (!apitest::run(api.downloads().downloadExport()).ok()) {
    std::fprintf(stderr, "warm-up download failed\n");
    return 1;
  }

  server.bodySize = megabytes << 20;
  apitest::resetPeak();
  const long idleKb = apitest::statusKb("VmRSS").value_or(-1);
  const auto outcome = apitest::run(api.downloads().downloadExport(), 600000);
  const long peakKb = apitest::statusKb("VmHWM").value_or(-1);
  if (!outcome.ok()) {
    std::fprintf(stderr, "download failed\n");
    return 1;
  }
  std::printf("download of %lld MB: idle %ld kB, peak %ld kB, peak - idle %ld kB (%.1f MB); file %lld bytes\n",
              static_cast<long long>(megabytes), idleKb, peakKb, peakKb - idleKb, (peakKb - idleKb) / 1024.0,
              static_cast<long long>(QFileInfo(*outcome.value).size()));
  return peakKb - idleKb <= 16 * 1024 ? 0 : 2;
}
