#pragma once
// An OCR-tolerant phrase (`~"…"`, and `word~` as a phrase of one word): its words in order, each
// matched as a TolerantWord, with at most two junk tokens between neighbours. Matching starts
// from the anchor (the longest word, which has the fewest chance matches) and grows the phrase
// forward and backward from there.

#include "core/search/parsed_query.hpp"
#include "core/search/tokens.hpp"
#include "core/search/tolerant_word.hpp"
#include "core/search/word_pattern.hpp"

#include <vector>

namespace quillmark::search {

class TolerantPhrase {
public:
  explicit TolerantPhrase(const FuzzyPhrase& phrase);

  // Non-overlapping ranges of the phrase in the text, by start.
  std::vector<MatchRange> ranges(const TokenizedText& text) const;

private:
  class Search;

  std::vector<TolerantWord> words_;
  std::size_t anchor_ = 0;
};

// Sorts ranges by start (longer first on equal starts) and keeps each only when it starts at
// or after the end of the last one kept.
std::vector<MatchRange> nonOverlapping(std::vector<MatchRange> ranges);

}  // namespace quillmark::search
