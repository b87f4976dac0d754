#pragma once
// The count and build runs of one library are exclusive within the process: starting one
// aborts the one running and waits for it to end. Thread-safe.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>

namespace quillmark::library {

class LibraryRuns;

// A registered run; ends its registration when destroyed.
class RunTicket {
public:
  RunTicket(RunTicket&& other) noexcept;
  RunTicket& operator=(RunTicket&&) = delete;
  RunTicket(const RunTicket&) = delete;
  ~RunTicket();

  std::stop_token token() const { return source_.get_token(); }
  // Aborts this run (as starting another one would).
  void stop() { source_.request_stop(); }

private:
  friend class LibraryRuns;
  RunTicket(LibraryRuns* runs, std::string id, std::stop_source source, std::uint64_t serial);
  LibraryRuns* runs_;
  std::string id_;
  std::stop_source source_;
  std::uint64_t serial_;
};

class LibraryRuns {
public:
  static LibraryRuns& shared();

  // Aborts the library's running run, waits for it to end, and registers a new one.
  RunTicket begin(const std::string& id);
  // Aborts the library's running run and waits for it to end.
  void abort(const std::string& id);
  bool running(const std::string& id);

private:
  friend class RunTicket;
  void finished(const std::string& id, std::uint64_t serial);
  void abortLocked(std::unique_lock<std::mutex>& lock, const std::string& id);

  struct Run {
    std::stop_source source;
    std::uint64_t serial = 0;
  };
  std::mutex mutex_;
  std::condition_variable ended_;
  std::map<std::string, Run> runs_;  // guarded by mutex_
  std::uint64_t nextSerial_ = 1;     // guarded by mutex_
};

}  // namespace quillmark::library
