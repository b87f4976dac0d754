/*
 * Rebuilds displayable rows from stored page slices by reading each slice's page again and
 * matching it with the run's query, which is compiled once in the constructor. `page` reads the
 * text from the document text cache or from the page's clean-up record. It keeps the last document
 * read in `recent_` under `mutex_`, so consecutive slices of one document share a single read.
 * `pageRows` merges a page's text-layer and clean-up matches by start, cuts the slice's skip/take
 * window, and reverses it for descending reads. `rowsOf` concatenates the slices in the order
 * given.
 */
#include "core/search/run/result_rows.hpp"

#include "core/cleanup/cleanup_store.hpp"
#include "core/library/document_text_access.hpp"
#include "core/search/query_parser.hpp"

#include <algorithm>

namespace quillmark::search {

// The searcher is constructed from `query`, so `query` must stay declared before it.
struct ResultRows::Compiled {
  explicit Compiled(const std::string& text) : query(parseQuery(text)), searcher(query) {}
  CompiledQuery query;
  PageSearcher searcher;
};

ResultRows::ResultRows(const std::string& query, std::map<std::string, LibraryPlaces> places)
    : compiled_(std::make_unique<Compiled>(query)), places_(std::move(places)) {}

// Defined here rather than in the header because `Compiled` is complete only in this file, and
// `std::unique_ptr` needs a complete type to delete it.
ResultRows::~ResultRows() = default;

// A library id missing from `places_` gives std::nullopt before the lock is taken. The cached
// document is reused only when both its hash and its relative path match.
std::optional<ResultPage> ResultRows::page(const SearchedDocument& document, int pageNumber, ResultSource source) {
  const auto places = places_.find(document.libraryId);
  if (places == places_.end()) return std::nullopt;
  const std::lock_guard lock(mutex_);
  try {
    if (!recent_ || recent_->docHash != document.docHash || recent_->relativePath != document.relativePath) {
      // Dropping the old document first means at most one document's pages are held while the next
      // one is read.
      recent_.reset();
      recent_ = library::documentTextForSearching(places->second.cache, document.relativePath);
    }
  } catch (const std::exception&) {
    recent_.reset();  // the file went since the run: its rows read as gone
  }
  const library::PageText* text = nullptr;
  if (recent_) {
    // Every page is checked, so if two pages share a number, the last one wins.
    for (const auto& candidate : recent_->pages) {
      if (candidate.pageNumber == pageNumber) text = &candidate;
    }
  }
  ResultPage found;
  if (text) found = {text->text, text->viewportWidth, text->viewportHeight};
  // For the text layer, a page missing from the cache gives std::nullopt.
  if (source == ResultSource::Ocr) return text ? std::optional(found) : std::nullopt;
  // For the clean-up source, the text is replaced, but width and height stay those of the cached
  // text layer, or 0 when that page was not found. A page with no clean-up record gives
  // std::nullopt even when its text layer exists.
  const auto record = cleanup::loadPageCleanup(places->second.cleanups, document.docHash, pageNumber);
  if (!record) return std::nullopt;
  found.text = record->cleanedText;
  return found;
}

// An unreadable page adds nothing. This is how a slice can return fewer rows than its `take`.
void ResultRows::addMatches(const PageSlice& slice, ResultSource source, std::vector<LibrarySearchResult>& rows) {
  const auto text = page(slice.document, slice.pageNumber, source);
  if (!text) return;
  PageHits hits{slice.document, slice.pageNumber, source, text->pageWidth, text->pageHeight,
                compiled_->searcher.search(text->text, true)};
  for (auto& row : resultsOf(hits)) rows.push_back(std::move(row));
}

std::vector<LibrarySearchResult> ResultRows::pageRows(const PageSlice& slice) {
  std::vector<LibrarySearchResult> rows;
  if (slice.ocr) addMatches(slice, ResultSource::Ocr, rows);
  if (slice.cleanup) addMatches(slice, ResultSource::Cleanup, rows);
  // Text-layer rows come first, so on equal starts they stay ahead of the clean-up's.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.matchStart < b.matchStart; });
  // Both bounds are clamped to the rows found now. Example: 5 rows, skip 3, take 4 gives from 3
  // and to min(7, 5) = 5, so 2 rows.
  const std::size_t from = std::min(slice.skip, rows.size());
  const std::size_t to = std::min(slice.skip + slice.take, rows.size());
  std::vector<LibrarySearchResult> wanted(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(from)),
                                          std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(to)));
  // Only this slice's rows are reversed; ResultStore reverses the order of the slices themselves.
  if (slice.reversed) std::reverse(wanted.begin(), wanted.end());
  return wanted;
}

std::vector<LibrarySearchResult> ResultRows::rowsOf(const std::vector<PageSlice>& slices) {
  std::vector<LibrarySearchResult> rows;
  for (const PageSlice& slice : slices) {
    for (auto& row : pageRows(slice)) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quillmark::search
