/*
 * Reads, writes and deletes a library's per-page clean-up files across the in-library folder and
 * the working-folder fallback. Writes and deletes run under the LibraryGuard's lock, do nothing
 * once the library is removed, and keep the shared CleanupListings cache in step. Reads look up
 * each page under both cases of its hash. When both folders hold a record for a page, reads keep
 * the newer one by createdAt.
 */
#include "core/cleanup/cleanup_store.hpp"

#include "core/library/cleanup_listings.hpp"
#include "core/platform/json_file.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <filesystem>

namespace quillmark::cleanup {
namespace {

namespace fs = std::filesystem;

std::string upperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return text;
}

// The page's file names in both cases of the hash, the written (lower-case) one first.
std::vector<std::string> fileNames(std::string_view docHash, int pageNumber) {
  const std::string lower = cleanupFileName(docHash, pageNumber);
  const std::string mark = "_p";
  const std::string upper = upperCase(lower.substr(0, lower.rfind(mark))) + lower.substr(lower.rfind(mark));
  // For "ab12_p3.json" this gives that name and "AB12_p3.json"; a hash of digits only has just one
  // name.
  return upper == lower ? std::vector<std::string>{lower} : std::vector<std::string>{lower, upper};
}

// A damaged file reads as no clean-up; an unreadable folder or file is still an error.
std::optional<CleanupRecord> readRecord(const fs::path& file) {
  try {
    const auto json = platform::readJsonFile(file);
    // A read that returns no JSON gives no record, the same as a damaged file.
    return json ? cleanupRecordFromJson(*json) : std::nullopt;
  } catch (const util::Error& error) {
    if (error.kind() == util::ErrorKind::Format) return std::nullopt;
    throw;
  }
}

std::optional<CleanupRecord> readPageIn(const fs::path& folder, std::string_view docHash, int pageNumber) {
  for (const std::string& name : fileNames(docHash, pageNumber)) {
    // Within one folder the lower-case name is tried first, and the first valid record wins.
    if (auto record = readRecord(folder / name)) return record;
  }
  return std::nullopt;
}

// Clean-up files of a folder; a folder that does not exist holds none.
std::vector<std::pair<fs::path, CleanupFileName>> cleanupFilesIn(const fs::path& folder) {
  std::vector<std::pair<fs::path, CleanupFileName>> files;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return files;
  for (const fs::directory_entry& entry : entries) {
    if (auto name = parseCleanupFileName(entry.path().filename().string())) files.emplace_back(entry.path(), *name);
  }
  return files;
}

void writeRecord(const fs::path& folder, const CleanupRecord& record) {
  fs::create_directories(folder);
  // cleanupFileName throws for a hash that is not hexadecimal before the file is written.
  platform::writeJsonFile(folder / cleanupFileName(record.docHash, record.pageNumber), toJson(record));
}

CleanupListing readListing(const CleanupPlaces& places) {
  CleanupListing listing;
  for (const fs::path& folder : readPlaces(places)) {
    for (const auto& [path, name] : cleanupFilesIn(folder)) listing[name.docHash].insert(name.pageNumber);
  }
  return listing;
}

std::string lowerHash(std::string_view docHash) {
  const std::string name = cleanupFileName(docHash, 1);
  // Page 1 is used only to pass cleanupFileName's check; the result is the validated hash in lower
  // case.
  return name.substr(0, name.rfind("_p"));
}

}  // namespace

bool saveCleanup(LibraryGuard& guard, const CleanupPlaces& places, const std::string& libraryId,
                 const CleanupRecord& record, const CleanupLog& log) {
  bool saved = false;
  guard.underLock([&](bool removed) {
    if (removed) return;
    CleanupRecord stored = record;
    // Stored in lower case, whatever case the caller passed, matching the name it is written
    // under.
    stored.docHash = lowerHash(record.docHash);
    bool written = false;
    if (places.inLibrary) {
      try {
        writeRecord(*places.inLibrary, stored);
        written = true;
      } catch (const std::exception& error) {  // util::Error or std::filesystem::filesystem_error
        // Only the in-library write may fail softly; a failure in the fallback folder leaves
        // underLock with the exception, and saved stays false.
        log(std::string("In-library cleanup write failed; falling back to working dir: ") + error.what());
      }
    }
    if (!written) writeRecord(places.fallback, stored);
    // The cache changes only after a file was written.
    library::CleanupListings::shared().change(libraryId, stored.docHash, stored.pageNumber, true);
    saved = true;
  });
  return saved;
}

std::optional<CleanupRecord> loadPageCleanup(const CleanupPlaces& places, std::string_view docHash, int pageNumber) {
  std::optional<CleanupRecord> newest;
  for (const fs::path& folder : readPlaces(places)) {
    auto record = readPageIn(folder, docHash, pageNumber);
    // The in-library folder is read first, and a tie does not replace its record, so of two
    // records with the same createdAt the in-library one is returned.
    if (record && (!newest || isNewerCleanup(*record, *newest))) newest = std::move(record);
  }
  return newest;
}

std::vector<CleanupRecord> loadDocumentCleanups(const CleanupPlaces& places, std::string_view docHash) {
  const std::string hash = lowerHash(docHash);
  std::map<int, CleanupRecord> newest;
  for (const fs::path& folder : readPlaces(places)) {
    for (const auto& [path, name] : cleanupFilesIn(folder)) {
      if (name.docHash != hash) continue;
      auto record = readRecord(path);
      if (!record) continue;
      const auto found = newest.find(name.pageNumber);
      // Files are matched by the parsed, lower-cased hash, so names in either case count; the map
      // returns the records ordered by page number.
      if (found == newest.end() || isNewerCleanup(*record, found->second)) newest[name.pageNumber] = std::move(*record);
    }
  }
  std::vector<CleanupRecord> records;
  for (auto& [page, record] : newest) records.push_back(std::move(record));
  return records;
}

void deletePageCleanup(LibraryGuard& guard, const CleanupPlaces& places, const std::string& libraryId,
                       std::string_view docHash, int pageNumber) {
  guard.underLock([&](bool removed) {
    if (removed) return;
    for (const fs::path& folder : readPlaces(places)) {
      // Both cases of the name are removed from both folders.
      for (const std::string& name : fileNames(docHash, pageNumber)) fs::remove(folder / name);
    }
    library::CleanupListings::shared().change(libraryId, lowerHash(docHash), pageNumber, false);
  });
}

CleanupListing cleanupListing(const CleanupPlaces& places, const std::string& libraryId) {
  // A cached listing is returned as it is; the folders are scanned only when none is held, such as
  // after dropCleanupListing.
  if (auto listing = library::CleanupListings::shared().find(libraryId)) return *listing;
  CleanupListing listing = readListing(places);
  library::CleanupListings::shared().store(libraryId, listing);
  return listing;
}

void dropCleanupListing(const std::string& libraryId) { library::CleanupListings::shared().drop(libraryId); }

std::optional<int> countCleanups(const CleanupPlaces& places) {
  // Without an in-library folder the count is unknown; with one, files in both folders are
  // counted.
  if (!places.inLibrary) return std::nullopt;
  int count = 0;
  for (const auto& [hash, pages] : readListing(places)) count += static_cast<int>(pages.size());
  return count;
}

}  // namespace quillmark::cleanup
