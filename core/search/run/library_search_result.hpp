#pragma once
// What a library search finds: the matches of one page of one document, as the run hands them
// over, and the one-result-per-row form the interface and quillmark-cli show.

#include "core/search/page_search.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillmark::search {

// Where a match was found: the PDF's own text layer, or the page's stored AI clean-up.
enum class ResultSource { Ocr, Cleanup };

// "ocr" or "cleanup".
const char* sourceName(ResultSource source);

// The document a match belongs to.
struct SearchedDocument {
  std::string libraryId;
  std::string docHash;
  std::string fileName;
  std::string relativePath;  // inside the library, slash-separated
  friend bool operator==(const SearchedDocument&, const SearchedDocument&) = default;
};

// Every kept match of one page text (sorted by start, without overlaps).
struct PageHits {
  SearchedDocument document;
  int pageNumber = 0;  // 1-based
  ResultSource source = ResultSource::Ocr;
  double pageWidth = 0;  // points; 0 when unknown
  double pageHeight = 0;
  std::vector<PageMatch> matches;
};

// One search hit. It is identified by libraryId, docHash, pageNumber, matchStart and source.
struct LibrarySearchResult {
  SearchedDocument document;
  int pageNumber = 0;
  ResultSource source = ResultSource::Ocr;
  std::size_t matchStart = 0;  // UTF-16 code units of that page text
  std::size_t matchLength = 0;
  std::string context;         // the snippet with the match between ⟦ and ⟧
  double pageWidth = 0;
  double pageHeight = 0;
};

// The results of `hits`, one per match, in order.
std::vector<LibrarySearchResult> resultsOf(const PageHits& hits);

// {libraryId, docHash, fileName, relativePath, pageNumber, source, matchStart, matchLength,
// context, boxes: [], pageWidth, pageHeight}; boxes are filled by the viewer.
void to_json(nlohmann::ordered_json& json, const LibrarySearchResult& result);

}  // namespace quillmark::search
