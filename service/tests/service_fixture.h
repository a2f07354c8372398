// A local service on a free port with its own data folder, and a real HTTP client for it.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <random>

#include "quorvanta_service/service.h"

namespace qvtest {

using json = nlohmann::json;
namespace svc = quorvanta::service;

inline std::filesystem::path freshDir(const std::string& tag) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() /
             ("qv-service-" + tag + "-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Little-endian numbers of 2 and 4 bytes, as RIFF files hold them.
inline std::string le(std::uint32_t value, int bytes = 4) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  return out;
}

// The 44-byte header of a PCM WAV (16 kHz, mono, 16-bit) whose "data" chunk announces `dataBytes`.
inline std::string wavHeader(std::uint32_t dataBytes) {
  return "RIFF" + le(36 + dataBytes) + "WAVEfmt " + le(16) + le(1, 2) + le(1, 2) + le(16000) + le(32000) + le(2, 2) +
         le(16, 2) + "data" + le(dataBytes);
}

// A recording the service takes: `bytes` with their first 20 bytes made a RIFF/WAVE header and
// the start of one "data" chunk holding the rest (the size stays, short texts grow to 22 bytes).
inline std::string wavFile(std::string bytes) {
  if (bytes.size() < 22) bytes.resize(22, ' ');
  const auto samples = static_cast<std::uint32_t>(bytes.size() - 20);
  bytes.replace(0, 20, "RIFF" + le(12 + samples) + "WAVEdata" + le(samples));
  return bytes;
}

struct Answer {
  int status = 0;  // 0: no answer (connection failure)
  std::string body;
  httplib::Headers headers;
  json j() const { return json::parse(body, nullptr, false); }
  std::string header(const std::string& k) const {
    auto it = headers.find(k);
    return it == headers.end() ? std::string() : it->second;
  }
};

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    svc::ServiceOptions o;
    o.dataDir = dir_;
    o.processingDelay = std::chrono::milliseconds(200);
    configure(o);
    service_ = std::make_unique<svc::Service>(o);
    ASSERT_GT(service_->start(), 0);
  }
  virtual void configure(svc::ServiceOptions&) {}
  void TearDown() override {
    service_->stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  httplib::Client client(int readTimeoutMs = 10000) const {
    httplib::Client c("127.0.0.1", service_->port());
    c.set_read_timeout(std::chrono::milliseconds(readTimeoutMs));
    c.set_connection_timeout(std::chrono::seconds(5));
    return c;
  }

  static Answer from(const httplib::Result& r) {
    Answer a;
    if (r) {
      a.status = r->status;
      a.body = r->body;
      a.headers = r->headers;
    }
    return a;
  }

  // One request with an optional bearer token and JSON body (no body when `body` is null).
  Answer call(const std::string& method, const std::string& target, const std::string& token = {},
              const json& body = nullptr, httplib::Headers extra = {}) const {
    auto c = client();
    httplib::Headers h = std::move(extra);
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    const std::string text = body.is_null() ? std::string() : body.dump();
    const char* type = "application/json";
    if (method == "GET") return from(c.Get(target, h));
    if (method == "POST") return from(body.is_null() ? c.Post(target, h) : c.Post(target, h, text, type));
    if (method == "PUT") return from(c.Put(target, h, text, type));
    if (method == "PATCH") return from(c.Patch(target, h, text, type));
    if (method == "DELETE") return from(body.is_null() ? c.Delete(target, h) : c.Delete(target, h, text, type));
    ADD_FAILURE() << "bad method " << method;
    return {};
  }

  std::string registerDevice(const std::string& deviceId = "dev0000000000abcdefghi") const {
    auto a = call("POST", "/api/register", {}, json{{"device_id", deviceId}, {"platform", "windows"}});
    EXPECT_EQ(a.status, 200) << a.body;
    return a.j().value("token", "");
  }

  // Registers and signs in with an e-mail code; returns the account's token.
  std::string signIn(const std::string& email) const {
    auto anon = registerDevice();
    EXPECT_EQ(call("POST", "/api/auth/otp/request", anon, json{{"email", email}}).status, 200);
    auto code = service_->lastOtpCode(email);
    EXPECT_TRUE(code.has_value());
    auto a = call("POST", "/api/auth/otp/verify", anon, json{{"email", email}, {"code", code.value_or("")}});
    EXPECT_EQ(a.status, 200) << a.body;
    return a.j().value("token", "");
  }

  std::filesystem::path dir_;
  std::unique_ptr<svc::Service> service_;
};

}  // namespace qvtest
