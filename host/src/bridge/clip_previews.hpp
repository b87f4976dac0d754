#pragma once
// The last clip preview of each window, kept in memory until the next one or the window
// closing, so the page can show it as an image from the application's scheme
// (quillmark://library-page/clip-preview?window={label}&token={n}) instead of as base64 text.
// Thread-safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace quillmark::host {

class ClipPreviews {
public:
  static ClipPreviews& shared() {
    static ClipPreviews previews;
    return previews;
  }
  // Keeps `png` as the window's preview; returns its token.
  std::int64_t put(const std::string& window, std::string png) {
    const std::lock_guard lock(mutex_);
    Preview& preview = previews_[window];
    preview.token = ++lastToken_;
    preview.png = std::move(png);
    return preview.token;
  }
  // The window's preview when `token` is still the newest.
  std::optional<std::string> find(const std::string& window, std::int64_t token) {
    const std::lock_guard lock(mutex_);
    const auto found = previews_.find(window);
    if (found == previews_.end() || found->second.token != token) return std::nullopt;
    return found->second.png;
  }
  void forget(const std::string& window) {
    const std::lock_guard lock(mutex_);
    previews_.erase(window);
  }

private:
  struct Preview {
    std::int64_t token = 0;
    std::string png;
  };
  std::mutex mutex_;
  std::int64_t lastToken_ = 0;                 // guarded by mutex_
  std::map<std::string, Preview> previews_;  // guarded by mutex_
};

}  // namespace quillmark::host
