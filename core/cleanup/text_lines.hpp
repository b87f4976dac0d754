#pragma once
// The printed lines of a vertical strip of a page, found from the ink in each row: rows with
// ink well above the strip's usual level are text, runs of them are lines.

#include "core/cleanup/grey_image.hpp"

#include <functional>
#include <utility>
#include <vector>

namespace quillmark::cleanup {

constexpr int kInkGrey = 120;            // ink: grey below this
constexpr double kInkedRow = 0.01;       // rows with more ink than this set the usual level
constexpr double kLineInkShare = 0.2;    // of the median inked row
constexpr double kMinLineInk = 0.004;

struct TextLine {
  int top = 0;     // first row
  int bottom = 0;  // one past the last row
  int height() const { return bottom - top; }
};

struct StripLines {
  int firstRow = 0;
  std::vector<double> ink;       // share of ink pixels, per row from firstRow
  std::vector<TextLine> lines;   // top to bottom, in page rows
  double lineHeight = 0;         // median line height, 0 without lines
  double lineGap = 0;            // median gap between consecutive lines, 0 without two
};

// The strip's x range at a row: pixels from the first up to (not including) the second.
using StripEdges = std::function<std::pair<double, double>(int row)>;

// Lines of rows firstRow up to endRow between the edges.
StripLines findTextLines(const GreyImage& grey, int firstRow, int endRow, const StripEdges& edges);

// The element at index n / 2 of the sorted values; 0 for none.
double median(std::vector<double> values);

}  // namespace quillmark::cleanup
