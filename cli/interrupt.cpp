#include "cli/interrupt.hpp"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace quillmark::cli {

// sigwait in a thread of its own: request_stop runs stop callbacks, which a signal handler
// must not do.
struct InterruptStop::Watcher {
  std::jthread thread;
};

namespace {

sigset_t watchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGUSR1);  // wakes the watcher when the verb is done
  return set;
}

}  // namespace

InterruptStop::InterruptStop() : watcher_(std::make_unique<Watcher>()) {
  const sigset_t set = watchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::stop_source source = source_;
  watcher_->thread = std::jthread([source, set]() mutable {
    int signal = 0;
    while (sigwait(&set, &signal) == 0 && signal == SIGINT) {
      if (source.stop_requested()) std::_Exit(130);
      source.request_stop();
    }
  });
}

InterruptStop::~InterruptStop() {
  pthread_kill(watcher_->thread.native_handle(), SIGUSR1);
  watcher_->thread.join();
  const sigset_t set = watchedSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace quillmark::cli
