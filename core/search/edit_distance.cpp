/*
 * Computes Levenshtein distance with two reused rows of the classic table, returning bound + 1
 * once the length gap or a whole row exceeds the bound.
 */
#include "core/search/edit_distance.hpp"

#include <algorithm>
#include <vector>

namespace quillmark::search {

int boundedEditDistance(std::u16string_view a, std::u16string_view b, int bound) {
  if (a == b) return 0;
  const int over = bound + 1;
  const auto lengthGap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  // That gap alone needs as many insertions or deletions, so "cat" against "cattle" costs at least
  // 3.
  if (lengthGap > static_cast<std::size_t>(bound)) return over;
  // Rows are per thread scratch: a search computes this for every token of every page.
  thread_local std::vector<int> previous;
  thread_local std::vector<int> current;
  previous.resize(b.size() + 1);
  current.resize(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    int rowMinimum = current[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
      rowMinimum = std::min(rowMinimum, current[j]);
    }
    // A row's minimum never falls in later rows, so the final cell must exceed the bound too.
    if (rowMinimum > bound) return over;
    previous.swap(current);
  }
  // After the last swap `previous` holds the final row; clamping reports anything above the bound
  // as exactly bound + 1.
  return std::min(previous[b.size()], over);
}

}  // namespace quillmark::search
