#pragma once
// The fixture of the service-client tests: one local service per test program, a fresh client
// state, an in-memory credential store and temporary preferences per test.

#include "api/api.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "platform/credential_store.h"
#include "store/prefs.h"
#include "tests/api/api_test_peer.h"
#include "tests/api/run_task.h"
#include "tests/support/audio_files.h"
#include "tests/support/screen_test.h"

#include <quorvanta_service/service.h>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <memory>

namespace apitest {

// A recording of `size` bytes that the local service takes as audio: a RIFF/WAVE header and one
// "data" chunk of `fill`, without a format chunk (no length can be read from it).
inline QByteArray wavBytes(int size, char fill = '\0') {
  QByteArray bytes(qMax(size, 22), fill);
  const auto samples = std::uint32_t(bytes.size() - 20);
  bytes.replace(0, 20, "RIFF" + audiofiles::le32(samples + 12) + "WAVEdata" + audiofiles::le32(samples));
  return bytes;
}

// A recording the player can play: mono 16-bit PCM at 8 kHz, `seconds` long, a quiet saw tone.
inline QByteArray wavOfSeconds(int seconds) {
  const quint32 rate = 8000, bytes = rate * 2 * quint32(seconds);
  QByteArray out = audiofiles::wavHeader(rate, bytes);
  QByteArray samples(int(bytes), '\0');
  for (int i = 0; i + 1 < samples.size(); i += 2) samples[i + 1] = char((i / 40) % 64);
  out.append(samples);
  return out;
}

class ApiFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static quorvanta::service::Service& svc() { return *_service; }
  Api& api() { return Api::instance(); }
  InMemoryCredentialStore& store() { return *_store; }

  // Registers the device with the service (a real registration) and forgets the request log.
  void registerDevice();

  // The logged requests for a method and path pattern (see the service's scripting rules).
  std::vector<quorvanta::service::LoggedRequest> logged(std::string_view method, std::string_view path) const;

  // The error of a finished outcome as ApiException; fails the test when it is something else.
  template <typename T>
  static ApiException apiError(const Outcome<T>& outcome) {
    EXPECT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.error) << "expected a failure";
    if (!outcome.error) return ApiException(ErrorKind::badAnswer, Request::unnamed);
    try {
      std::rethrow_exception(outcome.error);
    } catch (const ApiException& e) { return e; } catch (const std::exception& e) {
      ADD_FAILURE() << "not an ApiException: " << e.what();
    }
    return ApiException(ErrorKind::badAnswer, Request::unnamed);
  }

  InMemoryCredentialStore* _store = nullptr;

 private:
  static std::unique_ptr<QTemporaryDir> _dataDir;
  static std::unique_ptr<quorvanta::service::Service> _service;
};

// Counts the answers the client receives from the service from now on, each when its reply has
// finished (a failure too): a wait for the answer to a request where nothing on screen shows that
// it came. Only requests with the given method ("*": any) and path (ending in "*": a prefix) count.
class Answers {
 public:
  explicit Answers(QString method = QStringLiteral("*"), QString path = QStringLiteral("*"));
  ~Answers();
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;

  int count() const { return _count; }
  // Runs the event loop until `n` answers in all have come and what they set going has run;
  // false when fewer have come at the (scaled) deadline.
  bool waitFor(int n, int timeoutMs = 5000) const;

 private:
  QMetaObject::Connection _connection;
  int _count = 0;
};

// Runs what is queued, then the event loop until no request of the client waits for its answer;
// false when one still waits at the (scaled) deadline. After a step that must send nothing, a
// request it did send has by then reached the service and its log.
bool waitUntilClientIdle(int timeoutMs = 5000);

// Describes an outcome's error for assertion messages.
std::string describe(const std::exception_ptr& error);

}  // namespace apitest
