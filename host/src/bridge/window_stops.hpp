#pragma once
// Work a window has in flight that the window can stop: its exports, its reprocessing. Each
// piece of work holds an Entry for as long as it runs and passes the Entry's token down; a
// cancel command or the window closing stops every piece of that window at once. Thread-safe.

#include <list>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>

namespace quillmark::host {

class WindowStops {
public:
  class Entry {
  public:
    Entry(WindowStops& owner, std::string window) : owner_(owner), window_(std::move(window)) {
      std::lock_guard lock(owner_.mutex_);
      auto& list = owner_.running_[window_];
      list.emplace_front();
      position_ = list.begin();
    }
    ~Entry() {
      std::lock_guard lock(owner_.mutex_);
      auto& list = owner_.running_[window_];
      list.erase(position_);
      if (list.empty()) owner_.running_.erase(window_);
    }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;
    std::stop_token token() const { return position_->get_token(); }

  private:
    WindowStops& owner_;
    std::string window_;
    std::list<std::stop_source>::iterator position_;
  };

  void cancel(const std::string& window) {
    std::lock_guard lock(mutex_);
    const auto found = running_.find(window);
    if (found == running_.end()) return;
    for (std::stop_source& source : found->second) source.request_stop();
  }

private:
  std::mutex mutex_;
  std::map<std::string, std::list<std::stop_source>> running_;  // guarded by mutex_
};

}  // namespace quillmark::host
