#pragma once
// The transcription search of a list of page records: the editor's search within its batch
// (and, over every batch, My Transcriptions'). The query is parsed and compiled once; each
// page's matches come from the search language itself, so what a result list marks and what
// the text box highlights are the ranges the query found (a `name~` match on "Narne", a
// phrase across a line break), never the raw query looked for as a substring.

#include "core/storage/records.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::review {

inline constexpr std::size_t kMaxSearchResults = 500;

struct TranscriptionHit {
  std::string batchId;
  std::string batchName;
  std::string fileId;
  std::string fileName;
  std::string thumbnail;
  std::size_t matchStart = 0;   // UTF-16 code units of the transcription
  std::size_t matchLength = 0;
  std::string context;          // the match between ⟦ and ⟧
  std::size_t lineNumber = 1;   // from 1
  std::size_t charInLine = 0;
};

struct TranscriptionSearch {
  std::vector<TranscriptionHit> results;
  bool capped = false;  // `limit` results were reached
};

// Adds pages to one result list: the editor's search walks one batch's records, the search
// across every batch walks batch after batch. Parses and compiles the query once; throws
// util::Error (Invalid) for a query the language cannot use ("Enter at least 3 characters").
// One thread at a time.
class TranscriptionSearcher {
public:
  explicit TranscriptionSearcher(std::string_view query, std::size_t limit = kMaxSearchResults);
  ~TranscriptionSearcher();

  // The batch the pages added next belong to.
  void setBatch(std::string batchId, std::string batchName);
  // Adds the matches of `record` by start, up to the room left. `thumbnail` is asked only when
  // the page matched, so a caller that read the record without it loads it for hits alone.
  void addPage(const storage::TranscriptionRecord& record,
               const std::function<std::string()>& thumbnail = nullptr);
  bool full() const { return found_.results.size() >= limit_; }
  // The results so far with the capped flag; the searcher is empty afterwards.
  TranscriptionSearch take();

private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
  std::size_t limit_;
  std::string batchId_;
  std::string batchName_;
  TranscriptionSearch found_;
};

// Pages in the given order, their matches by start, until `limit` results. Throws
// util::Error (Invalid) for a query the language cannot use.
TranscriptionSearch searchTranscriptions(const std::vector<storage::TranscriptionRecord>& records,
                                         const std::string& batchId, const std::string& batchName,
                                         std::string_view query, std::size_t limit = kMaxSearchResults);

struct HighlightRange {
  std::size_t start = 0;  // UTF-16 code units
  std::size_t length = 0;
};

// The ranges of one text the query matches, sorted and without overlaps, for highlighting.
std::vector<HighlightRange> highlightRanges(std::string_view text, std::string_view query);

nlohmann::ordered_json hitToJson(const TranscriptionHit& hit);

}  // namespace quillmark::review
