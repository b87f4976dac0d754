/*
 * A process-wide registry of clean-up listings, one per library id, behind one mutex. find()
 * returns a copy, so callers never hold a reference into the map while another thread changes it.
 * change() edits only a listing that was already stored. dropSessionCaches clears both this
 * listing and the library's index cache.
 */
#include "core/library/cleanup_listings.hpp"

#include "core/library/search_index.hpp"

namespace quillmark::library {

CleanupListings& CleanupListings::shared() {
  static CleanupListings listings;
  return listings;
}

std::optional<CleanupListing> CleanupListings::find(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto found = listings_.find(id);
  return found == listings_.end() ? std::nullopt : std::optional<CleanupListing>(found->second);
}

void CleanupListings::store(const std::string& id, CleanupListing listing) {
  std::lock_guard lock(mutex_);
  listings_[id] = std::move(listing);
}

void CleanupListings::change(const std::string& id, const std::string& docHash, int page, bool present) {
  std::lock_guard lock(mutex_);
  const auto found = listings_.find(id);
  if (found == listings_.end()) return;
  if (present) {
    found->second[docHash].insert(page);
  } else if (const auto pages = found->second.find(docHash); pages != found->second.end()) {
    pages->second.erase(page);
    // Removing a document's last page drops the document, so a listing never holds an empty page
    // set.
    if (pages->second.empty()) found->second.erase(pages);
  }
}

void CleanupListings::drop(const std::string& id) {
  std::lock_guard lock(mutex_);
  listings_.erase(id);
}

void dropSessionCaches(const std::string& id) {
  IndexCache::shared().drop(id);
  CleanupListings::shared().drop(id);
}

}  // namespace quillmark::library
