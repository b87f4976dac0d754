#include "core/review/batch_search.hpp"

#include "core/search/page_search.hpp"
#include "core/search/query_matcher.hpp"
#include "core/search/query_parser.hpp"

namespace quillmark::review {

TranscriptionSearch searchTranscriptions(const std::vector<storage::TranscriptionRecord>& records,
                                         const std::string& batchId, const std::string& batchName,
                                         std::string_view query, std::size_t limit) {
  const search::CompiledQuery compiled(search::parseQuery(query));
  const search::PageSearcher searcher(compiled);
  TranscriptionSearch found;
  for (const storage::TranscriptionRecord& record : records) {
    if (found.results.size() >= limit) break;
    for (const search::PageMatch& match : searcher.search(record.transcription, true)) {
      if (found.results.size() >= limit) break;
      found.results.push_back(TranscriptionHit{.batchId = batchId,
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
  found.capped = found.results.size() >= limit;
  return found;
}

std::vector<HighlightRange> highlightRanges(std::string_view text, std::string_view query) {
  const search::CompiledQuery compiled(search::parseQuery(query));
  const search::PageSearcher searcher(compiled);
  std::vector<HighlightRange> ranges;
  for (const search::PageMatch& match : searcher.search(text, false)) {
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
