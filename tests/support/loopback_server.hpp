#pragma once
// A real HTTP server on 127.0.0.1 for tests, on a free port, served from its own thread.
// Register handlers on server() before start(); the destructor stops and joins.

#include <httplib.h>

#include <string>
#include <thread>

namespace quillmark::testing {

class LoopbackServer {
public:
  LoopbackServer() = default;
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer();

  httplib::Server& server() { return server_; }
  void start();
  int port() const { return port_; }
  // "http://127.0.0.1:{port}"
  std::string baseUrl() const;

private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace quillmark::testing
