#pragma once
// Proximity queries (`"a b"~5`, `"a~ b~"~5~4`): two or more words, each literal, fixed-allowance
// or OCR-tolerant, within a distance of each other in any order.

#include "core/search/fuzzy_word.hpp"
#include "core/search/parsed_query.hpp"
#include "core/search/tokens.hpp"
#include "core/search/tolerant_word.hpp"
#include "core/search/word_pattern.hpp"

#include <optional>
#include <vector>

namespace quillmark::search {

class ProximityMatcher {
public:
  explicit ProximityMatcher(const ProximityQuery& query);

  // Ranges of the hits, or nothing when the words never come within the distance.
  std::optional<std::vector<MatchRange>> match(const TokenizedText& text) const;

private:
  struct Word {
    ProximityKind kind;
    std::optional<WordPattern> literal;
    std::optional<FuzzyWord> fuzzy;
    std::optional<TolerantWord> tolerant;
  };

  std::vector<TokenHit> hitsOf(const Word& word, const TokenizedText& text) const;

  std::vector<Word> words_;
  std::size_t distance_ = 0;
};

// The two-word walk and the sliding window over every word's hits (each list in token order).
// Exposed for its own tests.
std::vector<MatchRange> proximityHits(const std::vector<std::vector<TokenHit>>& hitsPerWord, std::size_t distance);

}  // namespace quillmark::search
