#pragma once
// A loopback configuration endpoint serving "models.json" for the tests of the model list
// checks. QUILLMARK_ENDPOINT_CONFIG points at it for the endpoint's lifetime.

#include "tests/support/loopback_server.hpp"
#include "tests/support/temp_folder.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace quillmark::host {

class ModelsEndpoint {
public:
  ModelsEndpoint() {
    server_.server().Get("/models.json", [this](const httplib::Request&, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      ++requests_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !holding_; });
      response.status = status_;
      response.set_content(body_, "application/json");
    });
    server_.start();
    endpoint_ = std::make_unique<testing::ScopedEnvironment>("QUILLMARK_ENDPOINT_CONFIG", server_.baseUrl());
  }
  ~ModelsEndpoint() { release(); }

  void serve(int status, std::string body) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }

  // While held, requests arrive but get no answer until release().
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      holding_ = false;
    }
    changed_.notify_all();
  }
  void waitForRequests(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return requests_ >= count; });
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int status_ = 200;
  std::string body_;
  bool holding_ = false;
  int requests_ = 0;
  // Last: the server stops (and its handlers end) before the fields they use go.
  testing::LoopbackServer server_;
  std::unique_ptr<testing::ScopedEnvironment> endpoint_;
};

}  // namespace quillmark::host
