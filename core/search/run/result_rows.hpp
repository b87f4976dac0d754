#pragma once
// The rows of a stored run made whole again: each slice's page is read (from the document text
// cache, or its clean-up) and matched once more with the run's query, which finds the same
// ranges the run counted, now with their snippets.

#include "core/cleanup/cleanup_files.hpp"
#include "core/library/document_cache.hpp"
#include "core/library/document_text.hpp"
#include "core/search/run/result_store.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::search {

// Where one library's page texts and clean-ups are read from.
struct LibraryPlaces {
  library::CachePlace cache;
  cleanup::CleanupPlaces cleanups;
};

// The text one result was found in.
struct ResultPage {
  std::string text;
  double pageWidth = 0;
  double pageHeight = 0;
};

// Thread-safe.
class ResultRows {
public:
  // Keeps its own copy of the query.
  ResultRows(const std::string& query, std::map<std::string, LibraryPlaces> places);
  ~ResultRows();

  // The rows the slices name, in order. A page whose text changed since the run may give fewer.
  std::vector<LibrarySearchResult> rowsOf(const std::vector<PageSlice>& slices);
  // The page text of that document page in that source; std::nullopt when it cannot be read.
  std::optional<ResultPage> page(const SearchedDocument& document, int pageNumber, ResultSource source);

private:
  std::vector<LibrarySearchResult> pageRows(const PageSlice& slice);
  void addMatches(const PageSlice& slice, ResultSource source, std::vector<LibrarySearchResult>& rows);

  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
  std::map<std::string, LibraryPlaces> places_;
  std::mutex mutex_;
  std::optional<library::DocumentText> recent_;  // the last document read, guarded by mutex_
};

}  // namespace quillmark::search
