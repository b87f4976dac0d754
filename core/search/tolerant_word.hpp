#pragma once
// An OCR-tolerant word (`word~`, the words of `~"…"`, `autoFuzzy` proximity words): matched
// against the lowered words of one or more neighbouring tokens joined without separator, with
// an edit allowance in which a visually confusable letter pair ("rn" for "m") counts as one
// slip. Built once per query; one compiled word may be used from several threads at once.

#include "core/search/parsed_query.hpp"
#include "core/search/slip_automaton.hpp"
#include "core/search/tokens.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillmark::search {

struct TolerantEnd {
  std::size_t token = 0;  // last token of the match
  int distance = 0;       // edits the match cost, at most the word's allowance
};

// The letter an OCR engine's two-letter misreading `first second` stands for, or 0.
char16_t confusionLetter(char16_t first, char16_t second);

class TolerantWord {
public:
  explicit TolerantWord(const AutoWord& word);

  // Where a match of the word that starts at token `first` can end, nearest first. A match
  // over several tokens is left out when its first token, or the tokens after a shorter match,
  // add nothing (the match is as good or better without them): they are junk beside the word,
  // and taking them in would let a phrase reach past the junk tokens it allows.
  std::vector<TolerantEnd> ends(const TokenizedText& text, std::size_t first) const;

  // Tokens at which ends() may find a match: every token where it does is marked, from one pass
  // over the text's words, far cheaper than asking ends() at every token.
  std::vector<bool> possibleStarts(const TokenizedText& text) const;

  std::size_t length() const { return term_.size(); }
  int budget() const { return budget_; }

private:
  std::vector<TolerantEnd> rawEnds(const TokenizedText& text, std::size_t first) const;
  std::vector<TolerantEnd> exactEnds(const TokenizedText& text, std::size_t first) const;
  std::vector<TolerantEnd> tolerantEnds(const TokenizedText& text, std::size_t first) const;

  std::u16string term_;
  int budget_ = 0;
  std::optional<SlipAutomaton> automaton_;  // for every term short enough; else a SlipTable per start
};

}  // namespace quillmark::search
