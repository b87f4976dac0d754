#include "core/search/slip_table.hpp"

#include "core/search/tolerant_word.hpp"

#include <algorithm>

namespace quillmark::search {
namespace {

// Cost standing for "out of reach": larger than any allowance, and safe to add 1 to.
constexpr int kFar = 1 << 20;

}  // namespace

thread_local std::vector<int> SlipTable::older_;
thread_local std::vector<int> SlipTable::previous_;
thread_local std::vector<int> SlipTable::current_;

SlipTable::SlipTable(std::u16string_view term, int allowance)
    : term_(term), allowance_(static_cast<std::size_t>(allowance)), columnPairLetter_(term.size() + 1, 0) {
  for (std::size_t j = 2; j <= term.size(); ++j) columnPairLetter_[j] = confusionLetter(term[j - 2], term[j - 1]);
  for (auto* row : {&older_, &previous_, &current_}) row->resize(term.size() + 1);
  for (std::size_t j = 0; j <= term.size(); ++j) current_[j] = static_cast<int>(j);
}

// A cell more than the allowance off the diagonal always costs more than the allowance (every
// step off the diagonal costs 1), so only that band is computed; the cells just outside it are
// set to kFar, which is all the next rows read of them.
bool SlipTable::feed(char16_t c) {
  older_.swap(previous_);
  previous_.swap(current_);
  ++consumed_;
  const std::size_t length = term_.size();
  const std::size_t low = consumed_ > allowance_ ? consumed_ - allowance_ : 0;
  const std::size_t high = std::min(length, consumed_ + allowance_);
  if (low > length) return false;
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
    if (j >= 2 && c != 0 && columnPairLetter_[j] == c) cost = std::min(cost, previous_[j - 2] + 1);
    current_[j] = left = cost;
    rowMinimum = std::min(rowMinimum, cost);
  }
  if (low >= 1) current_[low - 1] = kFar;
  if (high < length) current_[high + 1] = kFar;
  return rowMinimum <= static_cast<int>(allowance_);
}

// The last cell is in the band only when the text read is within the allowance of the term's
// length.
int SlipTable::termCost() const {
  const std::size_t length = term_.size();
  const std::size_t gap = consumed_ > length ? consumed_ - length : length - consumed_;
  return gap <= allowance_ ? current_[length] : kFar;
}

}  // namespace quillmark::search
