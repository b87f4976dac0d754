#include "core/review/batch_search.hpp"

#include "core/library/page_search.hpp"
#include "core/library/query_matcher.hpp"
#include "core/library/query_parser.hpp"

namespace quillmark::review {

TranscriptionSearch searchTranscriptions(const std::vector<storage::TranscriptionRecord>& records,
                                         const std::string& batchId, const std::string& batchName,
                                         std::string_view query, std::size_t limit) {
  const library::CompiledQuery compiled(library::parseQuery(query));
  const library::PageSearcher searcher(compiled);
  TranscriptionSearch search;
  for (const storage::TranscriptionRecord& record : records) {
    if (search.results.size() >= limit) break;
    for (const library::PageMatch& match : searcher.search(record.transcription, true)) {
      if (search.results.size() >= limit) break;
      search.results.push_back(TranscriptionHit{.batchId = batchId,
                                                .batchName = batchName,
                                                .fileId = record.fileId,
                                                .fileName = record.fileName,
                                                .thumbnail = record.thumbnail.value_or(""),
                                                .matchStart = match.range.start,
                                                .matchLength = match.range.length,
                                                .context = match.context,
                                                .lineNumber = match.position.line,
                                                .charInLine = match.position.offset});
    }
  }
  search.capped = search.results.size() >= limit;
  return search;
}

std::vector<HighlightRange> highlightRanges(std::string_view text, std::string_view query) {
  const library::CompiledQuery compiled(library::parseQuery(query));
  const library::PageSearcher searcher(compiled);
  std::vector<HighlightRange> ranges;
  for (const library::PageMatch& match : searcher.search(text, false)) {
    ranges.push_back(HighlightRange{match.range.start, match.range.length});
  }
  return ranges;
}

nlohmann::ordered_json hitToJson(const TranscriptionHit& hit) {
  return {{"batchId", hit.batchId},       {"batchName", hit.batchName},     {"fileId", hit.fileId},
          {"fileName", hit.fileName},     {"thumbnail", hit.thumbnail},     {"matchStart", hit.matchStart},
          {"matchLength", hit.matchLength}, {"context", hit.context},        {"lineNumber", hit.lineNumber},
          {"charInLine", hit.charInLine}};
}

}  // namespace quillmark::review
