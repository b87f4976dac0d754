#include "core/search/tolerant_word.hpp"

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

// Cost standing for "out of reach": larger than any allowance, and safe to add 1 to.
constexpr int kFar = 1 << 20;

// The edit table fed one text character at a time. Rows hold the costs of the text so far
// against every prefix of the term; two earlier rows are kept for the pair rule. A cell more
// than `allowance` columns off the diagonal always costs more than the allowance (every step
// off the diagonal costs 1), so only that band is computed; the cells just outside it are set
// to kFar, which is all the next rows read of them.
class EditTable {
public:
  EditTable(std::u16string_view term, const std::vector<char16_t>& columnPairLetter, int allowance)
      : term_(term), columnPairLetter_(columnPairLetter), allowance_(static_cast<std::size_t>(allowance)) {
    for (auto* row : {&older_, &previous_, &current_}) row->resize(term.size() + 1);
    for (std::size_t j = 0; j <= term.size(); ++j) current_[j] = static_cast<int>(j);
  }

  // Returns the smallest cost of the new row.
  int feed(char16_t c) {
    older_.swap(previous_);
    previous_.swap(current_);
    ++consumed_;
    const std::size_t length = term_.size();
    const std::size_t low = consumed_ > allowance_ ? consumed_ - allowance_ : 0;
    const std::size_t high = std::min(length, consumed_ + allowance_);
    if (low > length) return kFar;
    const char16_t textPairLetter = consumed_ >= 2 ? confusionLetter(last_, c) : 0;
    last_ = c;
    int rowMinimum = kFar;
    int left = kFar;
    std::size_t j = low;
    if (j == 0) {
      current_[0] = left = rowMinimum = static_cast<int>(consumed_);
      j = 1;
    }
    for (; j <= high; ++j) {
      const char16_t wanted = term_[j - 1];
      int cost = std::min({previous_[j] + 1, left + 1, previous_[j - 1] + (c == wanted ? 0 : 1)});
      if (textPairLetter != 0 && textPairLetter == wanted) cost = std::min(cost, older_[j - 1] + 1);
      if (j >= 2 && columnPairLetter_[j] == c) cost = std::min(cost, previous_[j - 2] + 1);
      current_[j] = left = cost;
      rowMinimum = std::min(rowMinimum, cost);
    }
    if (low >= 1) current_[low - 1] = kFar;
    if (high < length) current_[high + 1] = kFar;
    return rowMinimum;
  }

  std::size_t consumed() const { return consumed_; }
  // Valid when the consumed length is within the allowance of the term's length.
  int lastCell() const { return current_[term_.size()]; }

private:
  std::u16string_view term_;
  const std::vector<char16_t>& columnPairLetter_;
  std::size_t allowance_;
  // Scratch rows per thread, grown only when a longer term needs them.
  static thread_local std::vector<int> older_;
  static thread_local std::vector<int> previous_;
  static thread_local std::vector<int> current_;
  std::size_t consumed_ = 0;
  char16_t last_ = 0;
};

thread_local std::vector<int> EditTable::older_;
thread_local std::vector<int> EditTable::previous_;
thread_local std::vector<int> EditTable::current_;

std::size_t gap(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

}  // namespace

char16_t confusionLetter(char16_t first, char16_t second) {
  if (first < u'a' || first > u'z' || second < u'a' || second > u'z') return 0;
  return kPairLetters[(first - u'a') * kLetters + (second - u'a')];
}

TolerantWord::TolerantWord(const AutoWord& word) : term_(toUtf16(word.term)), budget_(word.budget) {
  columnPairLetter_.assign(term_.size() + 1, 0);
  for (std::size_t j = 2; j <= term_.size(); ++j) columnPairLetter_[j] = confusionLetter(term_[j - 2], term_[j - 1]);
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
  std::vector<TolerantEnd> ends;
  const auto allowance = static_cast<std::size_t>(budget_);
  EditTable table(term_, columnPairLetter_, budget_);
  const auto feedToken = [&](std::u16string_view word) {
    for (const char16_t c : word) {
      if (table.feed(c) > budget_) return false;
    }
    return true;
  };
  const auto recordIfComplete = [&](std::size_t token) {
    if (gap(table.consumed(), term_.size()) <= allowance && table.lastCell() <= budget_) {
      ends.push_back({token, table.lastCell()});
    }
  };
  if (!feedToken(text.lowerWord(first))) return ends;
  recordIfComplete(first);
  const std::size_t last = std::min(text.size(), first + kMaxJoinedTokens);
  for (std::size_t k = first + 1; k < last; ++k) {
    const std::u16string_view word = text.lowerWord(k);
    if (word.empty()) continue;
    if (table.consumed() + word.size() > term_.size() + allowance) break;
    if (!feedToken(word)) break;
    recordIfComplete(k);
  }
  return ends;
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
