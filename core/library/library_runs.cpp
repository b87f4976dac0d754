/*
 * Keeps a per-library registry of running count and build runs, each holding a stop source and a
 * serial. begin stops and waits out any run under the id, then registers a new one and returns a
 * RunTicket. The ticket's destructor calls finished, which erases the entry only if the serial
 * still matches, then wakes every waiter.
 */
#include "core/library/library_runs.hpp"

#include <utility>

namespace quillmark::library {

RunTicket::RunTicket(LibraryRuns* runs, std::string id, std::stop_source source, std::uint64_t serial)
    : runs_(runs), id_(std::move(id)), source_(std::move(source)), serial_(serial) {}

// The moved-from ticket's runs_ becomes null so only the new ticket reports finished. The stop
// source is copied, and a copy shares the same stop state.
RunTicket::RunTicket(RunTicket&& other) noexcept
    : runs_(std::exchange(other.runs_, nullptr)), id_(std::move(other.id_)), source_(other.source_),
      serial_(other.serial_) {}

RunTicket::~RunTicket() {
  if (runs_) runs_->finished(id_, serial_);
}

LibraryRuns& LibraryRuns::shared() {
  static LibraryRuns runs;
  return runs;
}

// The caller must hold mutex_ through lock. The wait releases the lock while blocked, which lets
// the run's ticket call finished and erase the entry.
void LibraryRuns::abortLocked(std::unique_lock<std::mutex>& lock, const std::string& id) {
  const auto found = runs_.find(id);
  if (found == runs_.end()) return;
  found->second.source.request_stop();
  ended_.wait(lock, [&] { return !runs_.contains(id); });
}

RunTicket LibraryRuns::begin(const std::string& id) {
  std::unique_lock lock(mutex_);
  // Another caller may register between the wait and the insert; abort until none is left.
  while (runs_.contains(id)) abortLocked(lock, id);
  // A fresh serial lets a late finished from an older ticket of the same id leave this newer entry
  // in place.
  const std::uint64_t serial = nextSerial_++;
  std::stop_source source;
  runs_[id] = Run{source, serial};
  return RunTicket(this, id, source, serial);
}

void LibraryRuns::abort(const std::string& id) {
  std::unique_lock lock(mutex_);
  abortLocked(lock, id);
}

bool LibraryRuns::running(const std::string& id) {
  const std::lock_guard lock(mutex_);
  return runs_.contains(id);
}

void LibraryRuns::finished(const std::string& id, std::uint64_t serial) {
  {
    const std::lock_guard lock(mutex_);
    const auto found = runs_.find(id);
    if (found != runs_.end() && found->second.serial == serial) runs_.erase(found);
  }
  // Notifies after the lock is released. Each waiter rechecks whether its own id is gone.
  ended_.notify_all();
}

}  // namespace quillmark::library
