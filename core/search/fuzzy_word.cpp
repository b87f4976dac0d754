#include "core/search/fuzzy_word.hpp"

#include "core/search/edit_distance.hpp"
#include "core/search/parsed_query.hpp"
#include "core/search/unicode_text.hpp"

#include <algorithm>

namespace quillmark::search {

FuzzyWord::FuzzyWord(const std::string& term, int allowance, bool joined)
    : term_(toUtf16(term)), allowance_(allowance), joined_(joined) {}

std::vector<TokenHit> FuzzyWord::hits(const TokenizedText& text) const {
  std::vector<TokenHit> hits;
  if (term_.empty()) return hits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::u16string_view word = text.lowerWord(i);
    if (word.empty()) continue;
    if (boundedEditDistance(word, term_, allowance_) <= allowance_) {
      hits.push_back({i, {text[i].wordStart, text[i].wordLength}});
    }
    if (joined_) addJoinedRuns(text, i, hits);
  }
  return hits;
}

// Distance of the lowered words of tokens first..last joined, or allowance + 1 when the run's
// length alone rules it out.
int FuzzyWord::joinedDistance(const TokenizedText& text, std::size_t first, std::size_t last) const {
  std::u16string joined;
  for (std::size_t k = first; k <= last; ++k) joined.append(text.lowerWord(k));
  return boundedEditDistance(joined, term_, allowance_);
}

void FuzzyWord::addJoinedRuns(const TokenizedText& text, std::size_t first, std::vector<TokenHit>& hits) const {
  const std::size_t limit = term_.size() + static_cast<std::size_t>(allowance_);
  std::size_t joinedLength = text.lowerWord(first).size();
  std::size_t next = first + 1;  // first token after `first` with a word: dropping `first` starts there
  while (next < text.size() && text.lowerWord(next).empty()) ++next;
  const std::size_t last = std::min(text.size(), first + kMaxJoinedTokens);
  for (std::size_t k = first + 1; k < last; ++k) {
    const std::size_t length = text.lowerWord(k).size();
    if (length == 0) continue;
    joinedLength += length;
    if (joinedLength > limit) break;
    if (joinedLength + static_cast<std::size_t>(allowance_) < term_.size()) continue;
    const int distance = joinedDistance(text, first, k);
    if (distance > allowance_) continue;
    // A first token that the run does as well without is junk before the word, not part of it.
    if (joinedDistance(text, next, k) <= distance) continue;
    const std::size_t end = text[k].start + text[k].length;
    hits.push_back({first, {text[first].start, end - text[first].start}});
  }
}

}  // namespace quillmark::search
