#include "core/search/tolerant_phrase.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace quillmark::search {

// One phrase matched against one text. Word matches are remembered per (word, start token),
// because the depth-first walk asks for the same ones again and again.
class TolerantPhrase::Search {
public:
  Search(const TolerantPhrase& phrase, const TokenizedText& text) : phrase_(phrase), text_(text) {}

  std::optional<MatchRange> matchFrom(std::size_t first) {
    const std::size_t anchor = phrase_.anchor_;
    // Every token is tried as the anchor's start once, so its matches are not worth keeping.
    for (const TolerantEnd& end : phrase_.words_[anchor].ends(text_, first)) {
      const auto lastToken = forward(anchor + 1, end.token);
      if (!lastToken) continue;
      const auto firstToken = backward(anchor, first);
      if (!firstToken) continue;
      const std::size_t start = text_[*firstToken].start;
      const Token& last = text_[*lastToken];
      return MatchRange{start, last.start + last.length - start};
    }
    return std::nullopt;
  }

private:
  const std::vector<TolerantEnd>& endsOf(std::size_t word, std::size_t first) {
    const std::size_t key = word * text_.size() + first;
    auto found = cache_.find(key);
    if (found == cache_.end()) found = cache_.emplace(key, phrase_.words_[word].ends(text_, first)).first;
    return found->second;
  }

  // Matches words `word`.. to the end, the first starting within the three tokens after
  // `previousEnd`; returns the last token of the phrase.
  std::optional<std::size_t> forward(std::size_t word, std::size_t previousEnd) {
    if (word == phrase_.words_.size()) return previousEnd;
    const std::size_t last = std::min(text_.size(), previousEnd + 2 + kMaxJunkTokensInPhrase);
    for (std::size_t start = previousEnd + 1; start < last; ++start) {
      for (const TolerantEnd& end : endsOf(word, start)) {
        if (const auto phraseEnd = forward(word + 1, end.token)) return phraseEnd;
      }
    }
    return std::nullopt;
  }

  // Matches words before `word` (which starts at `nextStart`) back to the first; returns the
  // first token of the phrase.
  std::optional<std::size_t> backward(std::size_t word, std::size_t nextStart) {
    if (word == 0) return nextStart;
    const std::size_t target = word - 1;
    for (std::size_t gap = 1; gap <= kMaxJunkTokensInPhrase + 1 && gap <= nextStart; ++gap) {
      const std::size_t endToken = nextStart - gap;
      for (std::size_t span = 0; span < kMaxJoinedTokens && span <= endToken; ++span) {
        const std::size_t start = endToken - span;
        const auto& ends = endsOf(target, start);
        const bool endsThere = std::any_of(ends.begin(), ends.end(),
                                           [&](const TolerantEnd& end) { return end.token == endToken; });
        if (!endsThere) continue;
        if (const auto phraseStart = backward(target, start)) return phraseStart;
      }
    }
    return std::nullopt;
  }

  const TolerantPhrase& phrase_;
  const TokenizedText& text_;
  std::unordered_map<std::size_t, std::vector<TolerantEnd>> cache_;
};

TolerantPhrase::TolerantPhrase(const FuzzyPhrase& phrase) : anchor_(phrase.anchorIndex) {
  for (const AutoWord& word : phrase.words) words_.emplace_back(word);
  if (anchor_ >= words_.size()) anchor_ = 0;
}

std::vector<MatchRange> TolerantPhrase::ranges(const TokenizedText& text) const {
  std::vector<MatchRange> found;
  if (words_.empty()) return found;
  Search search(*this, text);
  const std::vector<bool> possible = words_[anchor_].possibleStarts(text);
  for (std::size_t first = 0; first < text.size(); ++first) {
    if (!possible[first] || text.lowerWord(first).empty()) continue;
    if (const auto range = search.matchFrom(first)) found.push_back(*range);
  }
  return nonOverlapping(std::move(found));
}

std::vector<MatchRange> nonOverlapping(std::vector<MatchRange> ranges) {
  std::stable_sort(ranges.begin(), ranges.end(), [](const MatchRange& a, const MatchRange& b) {
    return a.start != b.start ? a.start < b.start : a.length > b.length;
  });
  std::vector<MatchRange> kept;
  std::size_t keptEnd = 0;
  for (const MatchRange& range : ranges) {
    if (!kept.empty() && range.start < keptEnd) continue;
    kept.push_back(range);
    keptEnd = range.start + range.length;
  }
  return kept;
}

}  // namespace quillmark::search
