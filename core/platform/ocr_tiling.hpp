#pragma once
// How a page is cut into tiles for text recognition. Tiles are cells of a grid with a margin
// around each, so a word cut by one cell border is whole in the neighbouring tile; each tile is
// enlarged as far as small writing needs (never shrunk below natural size unless the engine's
// limit forces it). A page whose text is already large enough is read whole at its own size.

#include <optional>
#include <vector>

namespace quillmark::platform {

struct OcrTile {
  int column = 0;
  int row = 0;
  // Core cell in image pixels: a word belongs to this tile when its box centre lies inside.
  double coreLeft = 0, coreTop = 0, coreRight = 0, coreBottom = 0;
  // The rectangle cut from the image (core cell plus the margin, inside the image).
  int left = 0, top = 0, right = 0, bottom = 0;
  double scale = 1;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool holdsCentre(double x, double y) const {
    return coreLeft <= x && x < coreRight && coreTop <= y && y < coreBottom;
  }
};

struct OcrTiling {
  int columns = 1;
  int rows = 1;
  double cellWidth = 0;
  double cellHeight = 0;
  std::vector<OcrTile> tiles;  // row by row, left to right
};

inline constexpr int kOcrTileMargin = 60;
// Smaller writing is enlarged towards this height of letters (typicalTextHeight).
inline constexpr double kReadableTextHeight = 20;
// Letters at least this tall are read as well at their own size as enlarged, and faster: measured
// on printed pages (bench/ocr), 11-pixel letters (6 pt at 300 dpi) gave the same words whole at
// their own size as in enlarged tiles in 0.85 of the time, 9-pixel ones (5 pt) fewer words and
// more time.
inline constexpr double kWholePageTextHeight = 11;

// `maxDimension` is the engine's largest accepted image side. `textHeight` is the page's
// typical letter height in pixels: a page whose letters are at least kWholePageTextHeight tall
// is one tile at scale 1; smaller, tiles are enlarged by kReadableTextHeight / textHeight (at
// most 3 times). Unknown, each tile is enlarged towards 3000 pixels on its long side (at most
// 3 times).
OcrTiling planOcrTiles(int width, int height, double maxDimension, std::optional<double> textHeight = {});

}  // namespace quillmark::platform
