#pragma once
// Words with a fixed edit allowance: `word~N` compares each token's lowered word by bounded
// edit distance; `word~~N` also joins a token with up to three following ones, so a word broken
// over a line ("Mal-" "oney") is found.

#include "core/search/tokens.hpp"
#include "core/search/word_pattern.hpp"

#include <string>
#include <vector>

namespace quillmark::search {

struct TokenHit {
  std::size_t token = 0;  // first token of the match
  MatchRange range;
};

class FuzzyWord {
public:
  FuzzyWord(const std::string& term, int allowance, bool joined);

  // Every match in token order. A single-token match covers the token's word; a joined run
  // covers its tokens whole.
  std::vector<TokenHit> hits(const TokenizedText& text) const;

private:
  void addJoinedRuns(const TokenizedText& text, std::size_t first, std::vector<TokenHit>& hits) const;
  int joinedDistance(const TokenizedText& text, std::size_t first, std::size_t last) const;

  std::u16string term_;
  int allowance_ = 0;
  bool joined_ = false;
};

}  // namespace quillmark::search
