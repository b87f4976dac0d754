/*
 * Pairs the items of two text sequences without crossing, like a longest common subsequence
 * weighted by similarity. A table of the best summed score over prefixes is filled first, then
 * walked back from the full lengths to read off the pairs.
 */
#include "core/lines/sequence_alignment.hpp"

#include <algorithm>

namespace quillmark::lines {

std::vector<std::optional<std::size_t>> alignSequences(const std::vector<std::u32string>& a,
                                                       const std::vector<std::u32string>& b,
                                                       const TextSimilarity& similarity, double threshold) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<double>> best(n + 1, std::vector<double>(m + 1, 0));
  for (std::size_t i = 1; i <= n; ++i) {
    for (std::size_t j = 1; j <= m; ++j) {
      best[i][j] = std::max(best[i - 1][j], best[i][j - 1]);
      const double s = similarity(a[i - 1], b[j - 1]);
      // A pair below the threshold can never be chosen, so such items stay unpaired.
      if (s >= threshold) best[i][j] = std::max(best[i][j], best[i - 1][j - 1] + s);
    }
  }
  std::vector<std::optional<std::size_t>> pairedWith(n);
  for (std::size_t i = n, j = m; i > 0 && j > 0;) {
    // On a tie the walk drops the item of `a` first.
    if (best[i][j] == best[i - 1][j]) {
      --i;
    } else if (best[i][j] == best[i][j - 1]) {
      --j;
    } else {
      pairedWith[i - 1] = j - 1;
      --i;
      --j;
    }
  }
  return pairedWith;
}

}  // namespace quillmark::lines
