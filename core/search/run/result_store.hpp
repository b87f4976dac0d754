#pragma once
// The results of a search run, held compactly: per document its names once, and per page with
// matches only how many there are in its text layer and in its clean-up. A row's range and
// snippet are found again when the row is shown, by matching that one page once more, so a
// query that matches every word of 300,000 pages holds a few bytes per page, not per match.
//
// Rows are read in one of three orders. Arrival: pages in the order they came, each page's
// matches in the order of the text. File name: by file-name key, then path, then page, then
// match start (a page's text-layer and clean-up matches interleaved by start). Page number: by
// page, then file-name key, then match start. Descending reverses the whole order.

#include "core/search/run/library_search_result.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillmark::search {

// A sorted order is rebuilt at most this often while results still arrive.
inline constexpr std::chrono::milliseconds kSortInterval{500};

enum class SortKey { FileName, PageNumber, Arrival };

struct SortOrder {
  SortKey key = SortKey::FileName;
  bool descending = false;
};

// "fileName", "pageNumber", "arrival"; std::nullopt for anything else.
std::optional<SortKey> sortKeyNamed(const std::string& name);

// The matches of one page that a run of rows covers: the page's matches in the text layer and
// in the clean-up (in arrival order only the one source of its group) merged by start, of which
// rows `skip` to `skip + take` are wanted, in that order.
struct PageSlice {
  SearchedDocument document;
  int pageNumber = 0;
  bool ocr = false;      // the text layer's matches are part of the slice's page
  bool cleanup = false;  // the clean-up's matches are
  std::size_t skip = 0;
  std::size_t take = 0;
  bool reversed = false;  // the wanted rows are read from the last to the first
};

// Thread-safe: results are added by the run while the window reads rows.
class ResultStore {
public:
  void add(const std::vector<PageHits>& pages);
  std::int64_t count() const;

  // The slices of rows [offset, offset + count) in `order`, at most as many rows as the order
  // holds. While `settled` is false a sorted order is rebuilt only every kSortInterval, so it
  // may not hold the newest rows yet; `rowsInOrder` says how many it holds.
  std::vector<PageSlice> slices(std::int64_t offset, std::int64_t count, SortOrder order, bool settled,
                                std::int64_t* rowsInOrder = nullptr);

private:
  struct Document {
    SearchedDocument names;
    std::string fileKey;
  };
  struct Group {  // the matches of one page in one source
    std::uint32_t document = 0;
    std::uint32_t pageNumber = 0;
    std::uint32_t count = 0;
    ResultSource source = ResultSource::Ocr;
  };
  struct Unit {  // the groups read as one page of rows
    std::uint32_t groups[2] = {0, 0};
    std::uint8_t size = 0;
    std::int64_t end = 0;  // rows up to and including this unit
  };
  struct SortedView {
    std::vector<Unit> units;
    std::size_t groupsAtBuild = 0;
    std::chrono::steady_clock::time_point builtAt;
  };

  std::uint32_t documentIndex(const SearchedDocument& document);
  const std::vector<Unit>& unitsFor(SortKey key, bool settled);
  void buildSorted(SortKey key, SortedView& view);
  std::vector<PageSlice> ascendingSlices(const std::vector<Unit>& units, std::int64_t from, std::int64_t to) const;

  mutable std::mutex mutex_;
  std::deque<Document> documents_;                          // guarded by mutex_
  std::unordered_map<std::string, std::uint32_t> byKey_;    // libraryId + docHash -> index; guarded
  std::vector<Group> groups_;                               // in arrival order; guarded by mutex_
  std::vector<Unit> arrival_;                               // one unit per group; guarded by mutex_
  SortedView byFileName_;                                   // guarded by mutex_
  SortedView byPage_;                                       // guarded by mutex_
};

}  // namespace quillmark::search
