/*
 * Splits a gridded page into regions to read: headline spans, the pieces of each column outside
 * them, and two full-height margins. Each region's key is its section, column and top. Its section
 * is the number of full-width spans starting at or above its top, so text below such a headline
 * sorts after all text above it.
 */
#include "core/cleanup/page_regions.hpp"

#include "core/cleanup/cut_rows.hpp"

#include <algorithm>

namespace quillmark::cleanup {
namespace {

// A row's section: the full-width spans whose top is at or above it.
class Sections {
public:
  Sections(const ColumnGrid& grid, const std::vector<Span>& spans) {
    for (const Span& span : spans) {
      // Only a span over every column starts a section; narrower spans sort within their section
      // by their first column.
      if (span.c0 == 0 && span.c1 == grid.columns() - 1) tops_.push_back(span.top);
    }
  }
  double of(int row) const {
    // E.g. full-width spans at rows 100 and 900 put row 50 in section 0, row 500 in section 1 and
    // row 900 in section 2.
    return static_cast<double>(std::count_if(tops_.begin(), tops_.end(), [row](int top) { return top <= row; }));
  }

private:
  std::vector<int> tops_;
};

struct Stretch {
  int top, bottom;
};

// The rows of a column that no span touching it covers.
std::vector<Stretch> freeStretches(int column, const std::vector<Span>& spans, int height) {
  std::vector<Stretch> taken;
  for (const Span& span : spans) {
    if (span.c0 <= column && column <= span.c1) taken.push_back({span.top, span.bottom});
  }
  std::sort(taken.begin(), taken.end(), [](const Stretch& a, const Stretch& b) { return a.top < b.top; });
  std::vector<Stretch> free;
  int from = 0;
  for (const Stretch& stretch : taken) {
    if (stretch.top > from) free.push_back({from, stretch.top});
    // Taken stretches may overlap; keeping from at the furthest bottom seen stops an overlap from
    // yielding a reversed or repeated free stretch.
    from = std::max(from, stretch.bottom);
  }
  if (from < height) free.push_back({from, height});
  return free;
}

void addColumnPieces(const GreyImage& grey, const ColumnGrid& grid, int column, const Stretch& stretch,
                     const Sections& sections, std::vector<Region>& regions) {
  const int width = grid.lines[column + 1] - grid.lines[column];
  // The cut search stays inside the column, inset from both grid lines by a share of its width.
  const double inset = kCutInset * width;
  const StripEdges edges = [&grid, column, inset](int row) {
    return std::pair<double, double>(grid.lineAt(column, row) + inset, grid.lineAt(column + 1, row) - inset);
  };
  // Bounds are the stretch top, the cut rows as returned, then the stretch bottom; each
  // consecutive pair becomes one piece.
  std::vector<int> bounds{stretch.top};
  const std::vector<int> cuts =
      findCutRows(grey, stretch.top, stretch.bottom, edges, pieceCount(stretch.bottom - stretch.top, width));
  bounds.insert(bounds.end(), cuts.begin(), cuts.end());
  bounds.push_back(stretch.bottom);
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    regions.push_back({RegionKind::ColumnPiece, column, column + 1, bounds[i], bounds[i + 1],
                       {sections.of(bounds[i]), static_cast<double>(column), static_cast<double>(bounds[i])}});
  }
}

}  // namespace

double Region::left(const ColumnGrid& grid, int row) const {
  // lineAt takes the row, so a grid line's x can differ from row to row.
  return leftLine == kPageEdge ? 0.0 : grid.lineAt(leftLine, row);
}

double Region::right(const ColumnGrid& grid, int row) const {
  return rightLine == kPageEdge ? static_cast<double>(grid.width) : grid.lineAt(rightLine, row);
}

std::vector<Region> buildRegions(const GreyImage& grey, const ColumnGrid& grid, const std::vector<Span>& spans) {
  const Sections sections(grid, spans);
  std::vector<Region> regions;
  for (const Span& span : spans) {
    regions.push_back({RegionKind::Span, span.c0, span.c1 + 1, span.top, span.bottom,
                       {sections.of(span.top), static_cast<double>(span.c0), static_cast<double>(span.top)}});
  }
  for (int column = 0; column < grid.columns(); ++column) {
    for (const Stretch& stretch : freeStretches(column, spans, grey.height)) {
      addColumnPieces(grey, grid, column, stretch, sections, regions);
    }
  }
  constexpr double kLast = std::numeric_limits<double>::infinity();
  const int lastLine = static_cast<int>(grid.lines.size()) - 1;
  // Section -1 sorts the left margin before every region and the infinite section puts the right
  // margin after all of them.
  regions.push_back({RegionKind::Margin, Region::kPageEdge, 0, 0, grey.height, {-1, 0, 0}});
  regions.push_back({RegionKind::Margin, lastLine, Region::kPageEdge, 0, grey.height, {kLast, 0, 0}});
  return regions;
}

}  // namespace quillmark::cleanup
