#pragma once
// One folder of a library as the browser lists it: its direct subfolders with their PDF counts,
// its own PDFs with their stats and `docHash`, then how many pages of each have text. Listing
// streams: a folder of ten thousand PDFs shows its first rows while the walk goes on, and the
// page counts (read by eight workers from the cached document texts, never by extracting)
// follow in batches.

#include "core/library/document_cache.hpp"
#include "core/library/folder_counts.hpp"
#include "core/library/search_index.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::viewer {

inline constexpr std::size_t kFilesBatch = 64;
inline constexpr std::size_t kPageCountsBatch = 32;
inline constexpr int kPageCountWorkers = 8;

struct BrowseSubfolder {
  std::string name;
  std::string subpath;                  // inside the library, slash-separated
  std::optional<std::int64_t> pdfCount;  // from folder-counts.json; unknown when absent
};

struct BrowseFile {
  std::string name;
  std::string relativePath;
  std::string docHash;
  std::int64_t size = 0;
  std::int64_t lastModified = 0;  // ms since the epoch
};

// Pages with text of one file; std::nullopt when its text was never cached ("Not indexed").
struct PageCount {
  std::string docHash;
  std::optional<int> textPages;
};

// Called on the thread that lists, in this order.
struct BrowseListener {
  std::function<void(const std::vector<BrowseSubfolder>&)> subfolders;
  // New files since the last call (file-system order), every kFilesBatch files and at the end
  // of the walk with `finished` set; `found` counts all so far.
  std::function<void(const std::vector<BrowseFile>&, std::int64_t found, bool finished)> files;
  // New counts since the last call, every kPageCountsBatch files and at the end.
  std::function<void(const std::vector<PageCount>&, std::int64_t done, std::int64_t total)> pageCounts;
};

struct BrowseRequest {
  std::filesystem::path root;  // the library folder, readable
  std::string subpath;         // "" for the root
  library::CachePlace cache;
  // The library's index, asked for when the page counts start (it loads beside the walk);
  // may be empty or return null.
  std::function<std::shared_ptr<library::LibraryIndex>()> index;
  std::optional<library::FolderCounts> folderCounts;
};

// The folder's direct subfolders (dot names and the cache folder left out), in natural order.
// Throws util::Error (Invalid) "Folder "{subpath}" not found in library." when it is missing.
std::vector<BrowseSubfolder> listBrowseSubfolders(const BrowseRequest& request);

// Lists the folder as above. Throws as listBrowseSubfolders, util::CancelledError when `stop`
// fires, and what a listener throws.
void browseFolder(const BrowseRequest& request, const BrowseListener& listener, std::stop_token stop = {});

// The pages with text of a file as its cached record says: the index entry when it was made
// from this very file (same path, size and time), else the cached document text.
std::optional<int> cachedTextPages(const BrowseRequest& request, const library::LibraryIndex* index,
                                   const BrowseFile& file);

}  // namespace quillmark::viewer
