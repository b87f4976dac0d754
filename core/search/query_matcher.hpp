#pragma once
// A parsed query compiled for matching: its patterns, tolerant words and proximity matchers are
// built once and reused for every page of a search. Immutable after construction, so one
// compiled query may match texts on several threads at once.

#include "core/search/fuzzy_word.hpp"
#include "core/search/parsed_query.hpp"
#include "core/search/proximity.hpp"
#include "core/search/tolerant_phrase.hpp"
#include "core/search/word_pattern.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace quillmark::search {

class CompiledQuery {
public:
  explicit CompiledQuery(ParsedQuery query);

  // The ranges of `text` that satisfy the query, in the order found (they may overlap), or
  // nothing when the text does not satisfy it.
  std::optional<std::vector<MatchRange>> match(std::u16string_view text) const;
  // The same, as matching callers use it: sorted and without overlaps.
  std::vector<MatchRange> matchRanges(std::u16string_view text) const;

  const ParsedQuery& parsed() const { return parsed_; }

private:
  class Run;
  struct NearExclusion {
    std::optional<WordPattern> word;
    std::optional<PhrasePattern> phrase;
    std::size_t distance = 0;
  };

  ParsedQuery parsed_;
  std::vector<WordPattern> excludedTerms_;
  std::vector<PhrasePattern> excludedPhrases_;
  std::vector<WordPattern> requiredTerms_;
  std::vector<PhrasePattern> phrases_;
  std::vector<ProximityMatcher> proximity_;
  std::vector<TolerantPhrase> fuzzyPhrases_;
  std::vector<std::pair<FuzzyWord, bool>> fuzzyTerms_;  // with `required`
  std::vector<WordPattern> terms_;
  std::vector<NearExclusion> excludeNear_;
  bool hasOptionalPart_ = false;
  bool hasPositivePart_ = false;
};

}  // namespace quillmark::search
