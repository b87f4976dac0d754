#pragma once
// Which pages of each library have a stored AI clean-up, kept for the session by library id.
// core/cleanup reads the clean-up folders into it and keeps it up to date on each save and
// delete; the library drops it with the library's index whenever the library is removed or
// added again (dropSessionCaches), because the clean-ups on disk may then differ from it.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace quillmark::library {

// docHash (lower case) -> the pages that have a clean-up.
using CleanupListing = std::map<std::string, std::set<int>>;

// Thread-safe.
class CleanupListings {
public:
  static CleanupListings& shared();

  std::optional<CleanupListing> find(const std::string& id);
  void store(const std::string& id, CleanupListing listing);
  // Changes a loaded listing only: one not read yet is read whole when asked for.
  void change(const std::string& id, const std::string& docHash, int page, bool present);
  void drop(const std::string& id);

private:
  std::mutex mutex_;
  std::map<std::string, CleanupListing> listings_;  // guarded by mutex_
};

// Forgets what the session keeps of the library: its index (marked discarded, so queued writes
// do nothing) and its clean-up listing.
void dropSessionCaches(const std::string& id);

}  // namespace quillmark::library
