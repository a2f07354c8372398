#pragma once
// The loopback port of the service address the app was built for (QV_SERVICE_BASE_URL), where a
// benchmark runs the local service for the app to talk to; none, with a hint on standard error,
// when the app was built for a service elsewhere.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

inline std::optional<int> localServicePort() {
  const std::string baseUrl = QV_SERVICE_BASE_URL;
  for (const std::string host : {"http://127.0.0.1:", "http://localhost:"}) {
    if (baseUrl.rfind(host, 0) != 0) continue;
    const int port = std::atoi(baseUrl.c_str() + host.size());
    if (port > 0 && port <= 65535) return port;
  }
  std::fprintf(stderr,
               "The app was built for the service at %s; configure with "
               "-DQV_SERVICE_BASE_URL=http://127.0.0.1:<port> to measure against the local service.\n",
               baseUrl.c_str());
  return std::nullopt;
}
