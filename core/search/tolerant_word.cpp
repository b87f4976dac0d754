#include "core/search/tolerant_word.hpp"

#include "core/search/slip_table.hpp"
#include "core/search/unicode_text.hpp"

#include <algorithm>
#include <array>

namespace quillmark::search {
namespace {

struct ConfusionPair {
  char16_t first;
  char16_t second;
  char16_t letter;
};

constexpr std::array<ConfusionPair, 10> kConfusionPairs = {{
    {u'r', u'n', u'm'}, {u'r', u'r', u'm'}, {u'r', u'i', u'n'}, {u'n', u'i', u'm'}, {u'i', u'n', u'm'},
    {u'n', u'n', u'm'}, {u'i', u'i', u'u'}, {u'c', u'l', u'd'}, {u'v', u'v', u'w'}, {u'l', u'i', u'h'},
}};

// Letter for each pair of lower-case ASCII letters (0: not a confusion pair); every pair of
// the table is ASCII, so other characters need no lookup.
constexpr std::size_t kLetters = 26;
constexpr auto kPairLetters = [] {
  std::array<char16_t, kLetters * kLetters> table{};
  for (const ConfusionPair& pair : kConfusionPairs) table[(pair.first - u'a') * kLetters + (pair.second - u'a')] = pair.letter;
  return table;
}();

// The ends of a match starting where `reading` (fresh) starts: token `first` and up to
// kMaxJoinedTokens - 1 more joined to it, while some prefix of the term stays within the budget.
template <class Reading>
std::vector<TolerantEnd> endsOfReading(Reading& reading, std::size_t termLength, int budget, const TokenizedText& text,
                                       std::size_t first) {
  std::vector<TolerantEnd> ends;
  const auto feedToken = [&](std::u16string_view word) {
    for (const char16_t c : word) {
      if (!reading.feed(c)) return false;
    }
    return true;
  };
  const auto recordIfComplete = [&](std::size_t token) {
    if (const int cost = reading.termCost(); cost <= budget) ends.push_back({token, cost});
  };
  if (!feedToken(text.lowerWord(first))) return ends;
  recordIfComplete(first);
  const std::size_t last = std::min(text.size(), first + kMaxJoinedTokens);
  for (std::size_t k = first + 1; k < last; ++k) {
    const std::u16string_view word = text.lowerWord(k);
    if (word.empty()) continue;
    if (reading.consumed() + word.size() > termLength + static_cast<std::size_t>(budget)) break;
    if (!feedToken(word)) break;
    recordIfComplete(k);
  }
  return ends;
}

}  // namespace

char16_t confusionLetter(char16_t first, char16_t second) {
  if (first < u'a' || first > u'z' || second < u'a' || second > u'z') return 0;
  return kPairLetters[(first - u'a') * kLetters + (second - u'a')];
}

TolerantWord::TolerantWord(const AutoWord& word) : term_(toUtf16(word.term)), budget_(word.budget) {
  if (term_.size() <= SlipAutomaton::kMaxTermLength) automaton_.emplace(term_, budget_);
}

std::vector<TolerantEnd> TolerantWord::exactEnds(const TokenizedText& text, std::size_t first) const {
  std::vector<TolerantEnd> ends;
  std::u16string joined(text.lowerWord(first));
  if (!std::u16string_view(term_).starts_with(joined)) return ends;
  if (joined.size() == term_.size()) ends.push_back({first, 0});
  const std::size_t last = std::min(text.size(), first + kMaxJoinedTokens);
  for (std::size_t k = first + 1; k < last; ++k) {
    const std::u16string_view word = text.lowerWord(k);
    if (word.empty()) continue;
    joined.append(word);
    if (!std::u16string_view(term_).starts_with(joined)) break;
    if (joined.size() == term_.size()) ends.push_back({k, 0});
  }
  return ends;
}

std::vector<TolerantEnd> TolerantWord::tolerantEnds(const TokenizedText& text, std::size_t first) const {
  if (automaton_) {
    SlipAutomaton::Reading reading(*automaton_);
    return endsOfReading(reading, term_.size(), budget_, text, first);
  }
  SlipTable table(term_, budget_);
  return endsOfReading(table, term_.size(), budget_, text, first);
}

// The automaton reads the words of the whole text as one string, a match allowed to start at
// any character. That finds every match ends() finds (their words are a stretch of that
// string) and possibly more (starting inside a word, or with a misread pair across a word's
// start), which only marks more tokens. Each token where the term can end marks itself and the
// tokens before it that a match may join to it. A term too long for the automaton marks every
// token.
std::vector<bool> TolerantWord::possibleStarts(const TokenizedText& text) const {
  if (!automaton_) return std::vector<bool>(text.size(), true);
  const std::vector<bool> ends = automaton_->endsAnywhere(text);
  std::vector<bool> possible(text.size(), false);
  std::size_t toMark = 0;  // tokens before the last end seen (walking back) that may still join it
  for (std::size_t k = text.size(); k-- > 0;) {
    if (ends[k]) toMark = kMaxJoinedTokens;
    if (toMark == 0) continue;
    possible[k] = true;
    --toMark;
  }
  return possible;
}

std::vector<TolerantEnd> TolerantWord::rawEnds(const TokenizedText& text, std::size_t first) const {
  if (term_.empty() || text.lowerWord(first).empty()) return {};
  return budget_ == 0 ? exactEnds(text, first) : tolerantEnds(text, first);
}

std::vector<TolerantEnd> TolerantWord::ends(const TokenizedText& text, std::size_t first) const {
  std::vector<TolerantEnd> ends = rawEnds(text, first);
  // Tokens joined at the end that make the match no better than a shorter one are junk after
  // the word.
  int best = budget_ + 1;
  std::erase_if(ends, [&](const TolerantEnd& end) {
    const bool better = end.distance < best;
    best = std::min(best, end.distance);
    return !better;
  });
  const bool spansTokens = std::any_of(ends.begin(), ends.end(), [&](const TolerantEnd& end) { return end.token > first; });
  if (!spansTokens) return ends;
  std::size_t next = first + 1;
  while (next < text.size() && text.lowerWord(next).empty()) ++next;
  if (next >= text.size()) return ends;
  const std::vector<TolerantEnd> without = rawEnds(text, next);
  std::erase_if(ends, [&](const TolerantEnd& end) {
    return end.token > first && std::any_of(without.begin(), without.end(), [&](const TolerantEnd& other) {
             return other.token == end.token && other.distance <= end.distance;
           });
  });
  return ends;
}

}  // namespace quillmark::search
