/*
 * Starts the httplib server on a free loopback port in its own thread.
 */
#include "tests/support/loopback_server.hpp"

#include <chrono>
#include <stdexcept>

namespace quillmark::testing {

// Waiting for is_running() means a request sent right after start() finds a listener.
void LoopbackServer::start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("could not bind a loopback port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stop() comes before join, because listen_after_bind blocks its thread until the server stops.
LoopbackServer::~LoopbackServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace quillmark::testing
