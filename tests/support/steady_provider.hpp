#pragma once
// A loopback chat-completions server that answers every request the same way after a fixed
// delay, however many pages a run sends: for whole runs, kills and resumes, where the number
// and order of requests is not known in advance. The first `rateLimited` requests are answered
// 429 with a Retry-After header.

#include "tests/support/loopback_server.hpp"

#include <atomic>
#include <chrono>
#include <string>

namespace quillmark::testing {

class SteadyProviderServer {
public:
  explicit SteadyProviderServer(std::chrono::milliseconds latency = std::chrono::milliseconds(0),
                                int rateLimited = 0);
  // The address a "local" provider takes as its base URL.
  std::string baseUrl() const { return server_.baseUrl(); }
  int requestCount() const { return requests_.load(); }

private:
  std::chrono::milliseconds latency_;
  std::atomic<int> rateLimited_;
  std::atomic<int> requests_{0};
  LoopbackServer server_;
};

}  // namespace quillmark::testing
