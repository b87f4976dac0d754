/*
 * Picks the rows where a tall column stretch is split. The stretch's text lines give mid-gap rows
 * between ordinary lines. For each evenly spaced ideal row the nearest such gap within reach is
 * taken, or else the least inked row close by.
 */
#include "core/cleanup/cut_rows.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillmark::cleanup {
namespace {

bool isOrdinary(const StripLines& strip, std::ptrdiff_t index) {
  const auto count = static_cast<std::ptrdiff_t>(strip.lines.size());
  if (index < 0 || index >= count) return true;  // no neighbour there
  return strip.lines[static_cast<size_t>(index)].height() <= kCutLineHeight * strip.lineHeight;
}

// Middles of the gaps between two ordinary lines that are no wider than the usual gap.
std::vector<int> candidateCuts(const StripLines& strip) {
  // A line gap of 10 allows gaps up to 18 rows; a gap of 2 allows 4, the two-pixel slack winning.
  const double widestGap = std::max(kCutGapLines * strip.lineGap, strip.lineGap + kCutGapSlack);
  std::vector<int> cuts;
  for (size_t i = 0; i + 1 < strip.lines.size(); ++i) {
    const TextLine& above = strip.lines[i];
    const TextLine& below = strip.lines[i + 1];
    if (below.top - above.bottom > widestGap) continue;
    const auto at = static_cast<std::ptrdiff_t>(i);
    // Two lines on each side of the gap must be ordinary, so no cut sits next to a heading.
    // Positions past the strip's ends count as ordinary.
    if (isOrdinary(strip, at - 1) && isOrdinary(strip, at) && isOrdinary(strip, at + 1) &&
        isOrdinary(strip, at + 2)) {
      cuts.push_back((above.bottom + below.top) / 2);
    }
  }
  return cuts;
}

std::optional<int> nearestCandidate(const std::vector<int>& candidates, double ideal, double reach) {
  std::optional<int> best;
  for (const int row : candidates) {
    const double distance = std::abs(row - ideal);
    if (distance <= reach && (!best || distance < std::abs(*best - ideal))) best = row;
  }
  return best;
}

int emptiestRow(const StripLines& strip, double ideal, double reach) {
  const int endRow = strip.firstRow + static_cast<int>(strip.ink.size());
  const int first = std::max(strip.firstRow, static_cast<int>(std::ceil(ideal - reach)));
  const int last = std::min(endRow - 1, static_cast<int>(std::floor(ideal + reach)));
  // Starting at the rounded ideal row makes its ink the level to beat or equal. An empty window
  // returns that row, clamped into the strip.
  int best = std::clamp(static_cast<int>(std::lround(ideal)), strip.firstRow, endRow - 1);
  for (int row = last; row >= first; --row) {  // downwards, so the first of equals wins
    if (strip.ink[row - strip.firstRow] <= strip.ink[best - strip.firstRow]) best = row;
  }
  return best;
}

}  // namespace

int pieceCount(int height, int columnWidth) {
  if (height <= 0 || columnWidth <= 0) return 1;
  // 3000 rows in a column 400 wide is 7.5 widths, 1.36 pieces of 5.5, so 2 pieces.
  return std::max(1, static_cast<int>(std::ceil(static_cast<double>(height) / columnWidth / kPieceHeight)));
}

std::vector<int> findCutRows(const GreyImage& grey, int firstRow, int endRow, const StripEdges& edges, int pieces) {
  if (pieces < 2 || endRow - firstRow < 2) return {};
  const StripLines strip = findTextLines(grey, firstRow, endRow, edges);
  const std::vector<int> candidates = candidateCuts(strip);
  const double height = endRow - firstRow;
  std::vector<int> cuts;
  for (int k = 1; k < pieces; ++k) {
    // For rows 100 to 3100 in 2 pieces the ideal is 1600; gaps are sought within 600 rows, the
    // emptiest row within 150.
    const double ideal = firstRow + height * k / pieces;
    const std::optional<int> candidate = nearestCandidate(candidates, ideal, kCutReach * height);
    cuts.push_back(candidate ? *candidate : emptiestRow(strip, ideal, kCutFallbackReach * height));
  }
  // Windows of neighbouring cuts overlap on short stretches, so two may pick the same gap.
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  // A cut on or outside the bounds would leave an empty piece.
  std::erase_if(cuts, [&](int row) { return row <= firstRow || row >= endRow; });
  return cuts;
}

}  // namespace quillmark::cleanup
