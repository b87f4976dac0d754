#pragma once
// Ctrl+C for long verbs: the first SIGINT requests a stop through a std::stop_token, so the
// verb can finish what it is writing and exit 130 as the Cancel button would; a second SIGINT
// ends the process at once.

#include <memory>
#include <stop_token>

namespace quillmark::cli {

class InterruptStop {
public:
  // Blocks SIGINT in this thread (call before any other thread starts, so every thread inherits
  // the mask) and starts the thread that waits for it.
  InterruptStop();
  ~InterruptStop();
  InterruptStop(const InterruptStop&) = delete;
  InterruptStop& operator=(const InterruptStop&) = delete;

  std::stop_token token() const { return source_.get_token(); }
  bool interrupted() const { return source_.stop_requested(); }

private:
  std::stop_source source_;
  struct Watcher;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace quillmark::cli
