#pragma once
// Where a tall stretch of a column is cut into pieces: in the gap between two ordinary lines of
// body text near the ideal height, never beside a heading, and only where no gap qualifies, at
// the emptiest row nearby.

#include "core/cleanup/text_lines.hpp"

#include <vector>

namespace quillmark::cleanup {

constexpr double kPieceHeight = 5.5;          // column widths, at most about
constexpr double kCutInset = 0.04;            // of the column width, each side
constexpr double kCutGapLines = 1.8;          // line gaps, at most, between the lines at a cut
constexpr int kCutGapSlack = 2;               // pixels more than one line gap, at least
constexpr double kCutLineHeight = 1.35;       // line heights, at most, of the lines around a cut
constexpr double kCutReach = 0.2;             // of the stretch, from the ideal row to a gap
constexpr double kCutFallbackReach = 0.05;    // of the stretch, searched for the emptiest row

// How many pieces a stretch of `height` rows in a column `columnWidth` wide is cut into.
int pieceCount(int height, int columnWidth);

// The rows at which the stretch from firstRow up to endRow, between the edges, is cut into
// `pieces` pieces: sorted, without repeats, each strictly inside the stretch (two cuts that
// would fall on the same row become one).
std::vector<int> findCutRows(const GreyImage& grey, int firstRow, int endRow, const StripEdges& edges, int pieces);

}  // namespace quillmark::cleanup
