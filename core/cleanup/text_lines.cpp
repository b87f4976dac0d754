/*
 * Finds the text lines of a page strip from the share of ink pixels in each row. A row counts as
 * text when its ink share passes a threshold set from the median of the strip's inked rows.
 * Consecutive text rows merge into one line, and the medians of line heights and gaps then
 * summarize the strip.
 */
#include "core/cleanup/text_lines.hpp"

#include <algorithm>
#include <cmath>

namespace quillmark::cleanup {
namespace {

double rowInk(const GreyImage& grey, int y, std::pair<double, double> edges) {
  // Both edges are rounded up and clamped to the image; for example, edges (10.2, 20.0) count
  // columns 11 to 19.
  const int first = std::clamp(static_cast<int>(std::ceil(edges.first)), 0, grey.width);
  const int end = std::clamp(static_cast<int>(std::ceil(edges.second)), 0, grey.width);
  if (end <= first) return 0;
  const std::uint8_t* row = grey.row(y);
  int ink = 0;
  for (int x = first; x < end; ++x) ink += static_cast<int>(row[x] < kInkGrey);
  return static_cast<double>(ink) / (end - first);
}

double lineThreshold(const std::vector<double>& ink) {
  std::vector<double> inked;
  std::copy_if(ink.begin(), ink.end(), std::back_inserter(inked), [](double share) { return share > kInkedRow; });
  // The threshold is 20% of the median inked row, never below kMinLineInk. A median of 0.15 gives
  // 0.03; a strip with no inked rows has median 0 and so gets 0.004.
  return std::max(kMinLineInk, kLineInkShare * median(std::move(inked)));
}

}  // namespace

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  // With an even count this takes the upper middle value, so {1, 2, 3, 4} gives 3.
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

StripLines findTextLines(const GreyImage& grey, int firstRow, int endRow, const StripEdges& edges) {
  StripLines strip;
  strip.firstRow = firstRow;
  for (int y = firstRow; y < endRow; ++y) strip.ink.push_back(rowInk(grey, y, edges(y)));
  const double threshold = lineThreshold(strip.ink);
  for (int y = firstRow; y < endRow; ++y) {
    if (strip.ink[y - firstRow] <= threshold) continue;
    // A text row directly below the last line extends that line; any other text row starts a new
    // line.
    if (!strip.lines.empty() && strip.lines.back().bottom == y) {
      ++strip.lines.back().bottom;
    } else {
      strip.lines.push_back({y, y + 1});
    }
  }
  std::vector<double> heights;
  std::vector<double> gaps;
  for (size_t i = 0; i < strip.lines.size(); ++i) {
    heights.push_back(strip.lines[i].height());
    // Because touching rows merge, consecutive lines are always at least one row apart, so every
    // gap is 1 or more.
    if (i > 0) gaps.push_back(strip.lines[i].top - strip.lines[i - 1].bottom);
  }
  strip.lineHeight = median(std::move(heights));
  strip.lineGap = median(std::move(gaps));
  return strip;
}

}  // namespace quillmark::cleanup
