#pragma once
// The printed column grid of a page: gutter peaks in the votes, the most regular grid through
// them, and each gutter's course down the page band by band (a scanned page is rarely
// perfectly straight, and a gutter drifts by a few pixels from top to bottom).

#include "core/cleanup/gutter_votes.hpp"

#include <optional>
#include <vector>

namespace quillmark::cleanup {

constexpr double kPeakVote = 0.25;         // a gutter peak, and a line the grid may follow
constexpr double kPeakRadius = 0.006;      // of the width
constexpr double kMinSpacing = 0.07;       // column spacings considered, of the width
constexpr double kMaxSpacing = 0.40;
constexpr double kGridWindow = 0.12;       // of the spacing, either side of the expected line
constexpr int kMinGridLines = 4;
constexpr double kMinGridSpan = 0.6;       // of the width
constexpr double kCentreVote = 0.8;        // of a line's own vote, for the run it is centred in

struct ColumnGrid {
  int width = 0;
  Bands bands{0};
  // x of every line: the outer edges of the text block first and last, the gutters between.
  std::vector<int> lines;
  // [line][band]: a gutter's x within each band; the outer lines keep their x.
  std::vector<std::vector<int>> refined;

  int columns() const { return static_cast<int>(lines.size()) - 1; }
  // The line's x at row y.
  int lineAt(int line, int y) const { return refined[line][bands.of(y)]; }
};

// Peaks of the votes: runs of equal votes of at least 0.25 that nothing within the peak radius
// outvotes; a run gives its first column and, when longer, its last.
std::vector<int> findGutterPeaks(const GutterVotes& votes);

// The grid with the highest summed vote among those followed from every pair of peaks at a
// plausible column spacing, centred and refined; nothing when no grid of at least 4 lines
// spans 60% of the width.
std::optional<ColumnGrid> findColumnGrid(const GutterVotes& votes, const std::vector<int>& peaks);

}  // namespace quillmark::cleanup
