/*
 * Decides whether every word of a proximity query occurs within a token distance of the others,
 * and where. ProximityMatcher compiles each word into a literal pattern, a fixed-allowance fuzzy
 * word or a tolerant word, gathers each word's hits with hitsOf, trims them to one per token, and
 * hands the lists to proximityHits. That function uses a two-pointer walk for exactly two words
 * and a sliding window over all hits merged in token order otherwise; both report the range of the
 * earliest hit of each qualifying group. A word with no hits fails the whole match at once.
 */
#include "core/search/proximity.hpp"

#include <algorithm>
#include <limits>

namespace quillmark::search {
namespace {

constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();

// Absolute difference of two unsigned indexes without wrapping.
std::size_t tokenGap(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

// Two-pointer walk: compares the current heads, records a pair when they are within distance, then
// advances the earlier one. Example with distance 2: first at tokens 1 and 8, second at 3; (1,3)
// is recorded with token 1's range, then 8 against 3 is too far, second advances and the walk
// ends.
std::vector<MatchRange> walkTwo(const std::vector<TokenHit>& first, const std::vector<TokenHit>& second,
                                std::size_t distance) {
  std::vector<MatchRange> ranges;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < first.size() && j < second.size()) {
    const std::size_t a = first[i].token;
    const std::size_t b = second[j].token;
    if (a == b) {
      // Both words on one token is no pair. Advance the list whose next position comes sooner:
      // the other position may still pair with it (advancing a fixed side loses such pairs).
      const std::size_t nextFirst = i + 1 < first.size() ? first[i + 1].token : kNoPosition;
      const std::size_t nextSecond = j + 1 < second.size() ? second[j + 1].token : kNoPosition;
      // Example: first at 4 and 9, second at 4 and 5; second's next token (5) comes sooner, so j
      // advances and 4 then pairs with 5.
      nextSecond < nextFirst ? ++j : ++i;
      continue;
    }
    // The earlier hit's range is recorded, so the ranges come out in token order.
    if (tokenGap(a, b) <= distance) ranges.push_back(a < b ? first[i].range : second[j].range);
    a < b ? ++i : ++j;
  }
  return ranges;
}

// One hit tagged with the index of its word, so all words' hits can share one list.
struct Position {
  std::size_t token;
  std::size_t word;
  MatchRange range;
};

std::vector<MatchRange> slideWindow(const std::vector<std::vector<TokenHit>>& hitsPerWord, std::size_t distance) {
  std::vector<Position> positions;
  for (std::size_t word = 0; word < hitsPerWord.size(); ++word) {
    for (const TokenHit& hit : hitsPerWord[word]) positions.push_back({hit.token, word, hit.range});
  }
  // stable_sort keeps hits on the same token in word order, so ties come out deterministically.
  std::stable_sort(positions.begin(), positions.end(),
                   [](const Position& a, const Position& b) { return a.token < b.token; });
  std::vector<MatchRange> ranges;
  std::vector<std::size_t> inWindow(hitsPerWord.size(), 0);
  std::size_t present = 0;
  std::size_t front = 0;
  // Invariant: positions[front..back] span at most `distance` tokens, inWindow counts each word's
  // hits inside, and `present` counts words with at least one. Example with distance 3, A at 0 and
  // B at 2 and 7: at B2 both are present and A0's range is recorded; at B7 the front moves past
  // both earlier hits.
  for (std::size_t back = 0; back < positions.size(); ++back) {
    if (inWindow[positions[back].word]++ == 0) ++present;
    // Sorting makes back's token at least front's, so this subtraction never wraps.
    while (positions[back].token - positions[front].token > distance) {
      if (--inWindow[positions[front].word] == 0) --present;
      ++front;
    }
    if (present == hitsPerWord.size()) ranges.push_back(positions[front].range);
  }
  return ranges;
}

// One hit per token: the first range found there.
void keepFirstPerToken(std::vector<TokenHit>& hits) {
  // std::unique removes only adjacent duplicates, so this relies on each token's hits lying next
  // to each other.
  hits.erase(std::unique(hits.begin(), hits.end(),
                         [](const TokenHit& a, const TokenHit& b) { return a.token == b.token; }),
             hits.end());
}

}  // namespace

std::vector<MatchRange> proximityHits(const std::vector<std::vector<TokenHit>>& hitsPerWord, std::size_t distance) {
  // Exactly two words take the walk; any other count takes the window.
  if (hitsPerWord.size() == 2) return walkTwo(hitsPerWord[0], hitsPerWord[1], distance);
  return slideWindow(hitsPerWord, distance);
}

// The query's distance becomes a token count; each compiled word keeps its kind and the one
// matcher the switch fills.
ProximityMatcher::ProximityMatcher(const ProximityQuery& query) : distance_(static_cast<std::size_t>(query.distance)) {
  for (const ProximityWord& word : query.words) {
    Word compiled{word.kind, std::nullopt, std::nullopt, std::nullopt};
    switch (word.kind) {
      case ProximityKind::Literal: compiled.literal.emplace(word.pattern); break;
      case ProximityKind::Fuzzy: compiled.fuzzy.emplace(word.term, word.distance, false); break;
      // The two fuzzy kinds differ only in the third argument passed to FuzzyWord.
      case ProximityKind::JoinedFuzzy: compiled.fuzzy.emplace(word.term, word.distance, true); break;
      case ProximityKind::AutoFuzzy: compiled.tolerant.emplace(AutoWord{word.term, word.budget}); break;
    }
    words_.push_back(std::move(compiled));
  }
}

std::vector<TokenHit> ProximityMatcher::hitsOf(const Word& word, const TokenizedText& text) const {
  // Fuzzy words supply their own hits; literal and tolerant words are tried at every token here.
  if (word.fuzzy) return word.fuzzy->hits(text);
  std::vector<TokenHit> hits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Token& token = text[i];
    if (word.literal) {
      // A literal hits when it matches either of the two lower-cased forms TokenizedText gives for
      // the token.
      if (word.literal->matchesWhole(text.lowerWord(i)) || word.literal->matchesWhole(text.lowerRaw(i))) {
        hits.push_back({i, {token.start, token.length}});
      }
      continue;
    }
    const std::vector<TolerantEnd> ends = word.tolerant->ends(text, i);
    if (ends.empty()) continue;
    // A tolerant match may span several tokens; its range runs from this token's start to the end
    // of the token the first returned end names.
    const Token& last = text[ends.front().token];
    hits.push_back({i, {token.start, last.start + last.length - token.start}});
  }
  return hits;
}

std::optional<std::vector<MatchRange>> ProximityMatcher::match(const TokenizedText& text) const {
  std::vector<std::vector<TokenHit>> hitsPerWord;
  for (const Word& word : words_) {
    std::vector<TokenHit> hits = hitsOf(word, text);
    keepFirstPerToken(hits);
    // One word without hits means the query cannot hold, so the remaining words are never
    // searched.
    if (hits.empty()) return std::nullopt;
    hitsPerWord.push_back(std::move(hits));
  }
  std::vector<MatchRange> ranges = proximityHits(hitsPerWord, distance_);
  if (ranges.empty()) return std::nullopt;
  return ranges;
}

}  // namespace quillmark::search
