/*
 * Turns the matches of one page into one result row each and writes a row as ordered JSON, so the
 * keys always come out in the same order.
 */
#include "core/search/run/library_search_result.hpp"

namespace quillmark::search {

const char* sourceName(ResultSource source) { return source == ResultSource::Cleanup ? "cleanup" : "ocr"; }

std::vector<LibrarySearchResult> resultsOf(const PageHits& hits) {
  std::vector<LibrarySearchResult> results;
  results.reserve(hits.matches.size());
  // Rows keep the order of the matches, and every row repeats the page's document, source and
  // size.
  for (const PageMatch& match : hits.matches) {
    results.push_back({hits.document, hits.pageNumber, hits.source, match.range.start, match.range.length,
                       match.context, hits.pageWidth, hits.pageHeight});
  }
  return results;
}

void to_json(nlohmann::ordered_json& json, const LibrarySearchResult& result) {
  json = {{"libraryId", result.document.libraryId},
          {"docHash", result.document.docHash},
          {"fileName", result.document.fileName},
          {"relativePath", result.document.relativePath},
          {"pageNumber", result.pageNumber},
          {"source", sourceName(result.source)},
          {"matchStart", result.matchStart},
          {"matchLength", result.matchLength},
          {"context", result.context},
          {"boxes", nlohmann::ordered_json::array()},
          {"pageWidth", result.pageWidth},
          {"pageHeight", result.pageHeight}};
}

}  // namespace quillmark::search
