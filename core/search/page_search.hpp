#pragma once
// One page of UTF-8 text searched with a compiled query, as `quillmark-cli grep` reads files.
// The matches are exactly those CompiledQuery::matchRanges finds in the page's UTF-16 text, with
// each one's line position and snippet. A query made only of exact words and phrases (with
// whole-page exclusions) first looks for them in the bytes, case-insensitively: a page without
// them is never converted to UTF-16, and a page with them converts only the lines that hold
// them, because such matches never cross a line break. Anything else, and any page where the
// byte test could be unsound, is converted and matched whole.

#include "core/search/query_matcher.hpp"
#include "core/search/snippet.hpp"
#include "core/search/word_pattern.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::search {

class AsciiNeedle;

struct PageMatch {
  MatchRange range;       // UTF-16 code units of the page
  LinePosition position;  // of range.start
  std::string context;    // matchContext of the range; empty unless asked for
  friend bool operator==(const PageMatch&, const PageMatch&) = default;
};

class PageSearcher {
public:
  // Borrows `query`, which must outlive the searcher. Immutable after construction: one searcher
  // may search pages on several threads at once.
  explicit PageSearcher(const CompiledQuery& query);
  ~PageSearcher();

  // The kept matches of `page` (sorted, without overlaps). Malformed UTF-8 reads as U+FFFD.
  std::vector<PageMatch> search(std::string_view page, bool withContext) const;
  // How many matches `search` would return.
  std::size_t count(std::string_view page) const;

  // Whether a page's matches are the union of the matches of its stretches (each searched with
  // enough lines around it): false when a match depends on what else the page holds, as with an
  // exclusion, or a required word or phrase beside other words.
  bool matchesAreLocal() const { return local_; }

  // Whether pages are tested in their bytes before any conversion.
  bool prefiltersBytes() const { return usable_; }

private:
  struct ByteLine;
  struct ContextWindow;
  enum class Road { Whole, Lines, NoMatch };

  Road chooseRoad(std::string_view page, std::vector<ByteLine>& lines) const;
  static std::u16string joinLines(std::string_view page, const std::vector<ByteLine>& lines,
                                  std::vector<std::size_t>& starts);
  std::vector<PageMatch> searchWhole(std::string_view page, bool withContext) const;
  std::vector<PageMatch> searchLines(std::string_view page, const std::vector<ByteLine>& lines,
                                     bool withContext) const;
  bool mustSearchWhole(std::string_view page) const;
  bool collectCandidateLines(std::string_view page, std::vector<ByteLine>& lines) const;

  const CompiledQuery& query_;
  std::vector<AsciiNeedle> positive_;  // one per word or phrase that can match: each match holds its needle
  std::vector<AsciiNeedle> excluded_;  // one per exclusion
  bool usable_ = false;
  bool local_ = false;
};

}  // namespace quillmark::search
