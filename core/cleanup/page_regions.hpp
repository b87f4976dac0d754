#pragma once
// The regions a split page is read in: every headline span, every column cut into pieces of
// moderate height around the spans, and the margins left and right of the grid. Regions sort
// into reading order by section (a full-width headline starts a new one), column, then top.

#include "core/cleanup/column_grid.hpp"
#include "core/cleanup/headline_spans.hpp"

#include <compare>
#include <limits>
#include <vector>

namespace quillmark::cleanup {

struct RegionKey {
  double section = 0;
  double column = 0;
  double top = 0;
  auto operator<=>(const RegionKey&) const = default;
};

enum class RegionKind { Span, ColumnPiece, Margin };

struct Region {
  RegionKind kind = RegionKind::ColumnPiece;
  int leftLine = 0;   // grid line at its left, or kPageEdge for the image's left edge
  int rightLine = 0;  // grid line at its right, or kPageEdge for the image's right edge
  int top = 0;        // first row
  int bottom = 0;     // one past the last row
  RegionKey key;

  static constexpr int kPageEdge = -1;
  double left(const ColumnGrid& grid, int row) const;
  double right(const ColumnGrid& grid, int row) const;
};

// Spans first, then the column pieces column by column from the top, then the left and right
// margins: the order in which words are offered to them.
std::vector<Region> buildRegions(const GreyImage& grey, const ColumnGrid& grid, const std::vector<Span>& spans);

}  // namespace quillmark::cleanup
