/*
 * Runs a compiled search query over page records and gathers the hits into a capped list.
 * TranscriptionSearcher holds the compiled query, the current batch's id and name, and the
 * results. setBatch must come before each batch's pages, addPage appends hits, and take hands the
 * list over. searchTranscriptions drives it over one batch, and highlightRanges reuses the same
 * query machinery for one text with no cap.
 */
#include "core/review/batch_search.hpp"

#include "core/search/page_search.hpp"
#include "core/search/query_matcher.hpp"
#include "core/search/query_parser.hpp"

#include <utility>

namespace quillmark::review {

struct TranscriptionSearcher::Compiled {
  // Members are built in declaration order, so query exists before searcher borrows it;
  // this->query names the member, not the parameter.
  explicit Compiled(std::string_view query) : query(search::parseQuery(search::checkedQueryText(query))), searcher(this->query) {}
  const search::CompiledQuery query;
  const search::PageSearcher searcher;  // borrows `query`
};

TranscriptionSearcher::TranscriptionSearcher(std::string_view query, std::size_t limit)
    : compiled_(std::make_unique<Compiled>(query)), limit_(limit) {}

TranscriptionSearcher::~TranscriptionSearcher() = default;

void TranscriptionSearcher::setBatch(std::string batchId, std::string batchName) {
  batchId_ = std::move(batchId);
  batchName_ = std::move(batchName);
}

void TranscriptionSearcher::addPage(const storage::TranscriptionRecord& record,
                                    const std::function<std::string()>& thumbnail) {
  // A full list skips the search itself.
  if (full()) return;
  const auto matches = compiled_->searcher.search(record.transcription, true);
  if (matches.empty()) return;
  // Asked once per matching page and shared by all of that page's hits; without a callback, the
  // record's own thumbnail is used.
  const std::string picture = thumbnail ? thumbnail() : record.thumbnail.value_or("");
  for (const search::PageMatch& match : matches) {
    // Checked per match as well, so one page's hits can be cut part way at the limit.
    if (full()) break;
    found_.results.push_back(TranscriptionHit{.batchId = batchId_,
                                              .batchName = batchName_,
                                              .fileId = record.fileId,
                                              .fileName = record.fileName,
                                              .thumbnail = picture,
                                              .matchStart = match.range.start,
                                              .matchLength = match.range.length,
                                              .context = match.context,
                                              .lineNumber = match.position.line,
                                              .charInLine = match.position.offset});
  }
}

TranscriptionSearch TranscriptionSearcher::take() {
  // capped is true whenever the list reached limit, even if no further match existed. The compiled
  // query and batch stay, so adding can go on after take.
  found_.capped = full();
  return std::exchange(found_, TranscriptionSearch{});
}

TranscriptionSearch searchTranscriptions(const std::vector<storage::TranscriptionRecord>& records,
                                         const std::string& batchId, const std::string& batchName,
                                         std::string_view query, std::size_t limit) {
  TranscriptionSearcher searcher(query, limit);
  searcher.setBatch(batchId, batchName);
  for (const storage::TranscriptionRecord& record : records) {
    if (searcher.full()) break;
    searcher.addPage(record);
  }
  return searcher.take();
}

std::vector<HighlightRange> highlightRanges(std::string_view text, std::string_view query) {
  // Parses without checkedQueryText and sets no limit, so every match in the text is returned.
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
