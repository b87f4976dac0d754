/*
 * Stands in for the host in bridge tests: every event a handler sends is appended to one list, and
 * every finished file is read into memory and kept with its name. One mutex guards both lists, so
 * handler threads may record while the test reads copies. Recording wakes waitForEvents, which
 * sleeps until enough events of one name have arrived. The window operations are no-ops that pick
 * no folder and describe no windows.
 */
#pragma once
// A HostServices for bridge tests without windows: it records the events the handlers send and
// the files they hand over as downloads, from any thread, and can wait for an event.

#include "host/src/bridge/host_services.hpp"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::host {

class RecordingServices : public HostServices {
public:
  struct Event {
    std::optional<std::string> window;  // nullopt: every window
    std::optional<std::string> except;  // set when sent to every window but this one
    std::string name;
    nlohmann::json payload;
  };
  struct SavedFile {
    std::string name;
    std::string content;
  };

  // Returns a copy taken under the lock, so the caller can walk it while handler threads keep
  // appending.
  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::vector<Event> eventsNamed(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::vector<Event> named;
    for (const Event& event : events_) {
      if (event.name == name) named.push_back(event);
    }
    return named;
  }

  std::vector<SavedFile> saved() const {
    std::lock_guard lock(mutex_);
    return saved_;
  }

  // Waits until `count` events of that name have arrived; false when `limit` passes first.
  bool waitForEvents(const std::string& name, std::size_t count,
                     std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before sleeping and after every wake-up, with the lock held as
    // countNamed needs. Events that arrived before the call therefore count, and spurious wake-ups
    // are ignored.
    return arrived_.wait_for(lock, limit, [&] { return countNamed(name) >= count; });
  }

  void emitEvent(const std::optional<std::string>& window, const std::string& name,
                 const nlohmann::json& payload) override {
    // A targeted send keeps its window and leaves except empty; a nullopt window means every
    // window.
    record({window, std::nullopt, name, payload});
  }
  void emitEventToOthers(const std::string& window, const std::string& name,
                         const nlohmann::json& payload) override {
    // A send to others stores no window and puts the sender in except, so tests tell the two kinds
    // apart by which field is set.
    record({std::nullopt, window, name, payload});
  }
  // The whole file is read in binary before the lock is taken, so a slow read blocks no other
  // recorder. The returned path is made from the name alone and names no real file.
  std::filesystem::path saveFinishedFile(const std::string&, const std::string& name,
                                         const std::filesystem::path& finished) override {
    std::ifstream file(finished, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::lock_guard lock(mutex_);
    saved_.push_back({name, std::move(content)});
    return "/saved/" + name;
  }
  // Always returns nullopt: no folder is ever chosen.
  std::optional<std::string> pickFolder(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void performMenuAction(const std::string&, const std::string&) override {}
  void rememberTheme(const std::string&) override {}
  void setWindowTheme(const std::string&, const std::string&) override {}
  void openExternal(const std::string&) override {}
  nlohmann::json describeWindows() override { return nlohmann::json::array(); }

private:
  // The event is appended under the lock, but waiters are notified only after it is released, so
  // they can take the lock at once.
  void record(Event event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(event));
    }
    arrived_.notify_all();
  }

  // Reads events_ unlocked, so the caller must already hold mutex_, as the wait predicate does.
  std::size_t countNamed(const std::string& name) const {
    std::size_t count = 0;
    for (const Event& event : events_) count += event.name == name ? 1 : 0;
    return count;
  }

  // Mutable so that the const readers can still lock it.
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Event> events_;
  std::vector<SavedFile> saved_;
};

}  // namespace quillmark::host
