/*
 * Splits an image into a grid of cells for OCR, each tile being its cell widened by kOcrTileMargin
 * and clipped to the image, with its own enlargement factor. When the text is tall enough and the
 * image fits maxDimension, one cell covering the whole image is read at scale 1.
 */
#include "core/platform/ocr_tiling.hpp"

#include <algorithm>
#include <cmath>

namespace quillmark::platform {
namespace {

constexpr double kLargestEnlargement = 3;
constexpr double kEnlargedLongSide = 3000;

double tileScale(int tileWidth, int tileHeight, double maxDimension, std::optional<double> textHeight) {
  const double longSide = std::max(tileWidth, tileHeight);
  // A known text height is scaled to kReadableTextHeight; otherwise the long side is brought to
  // 3000 pixels.
  const double wanted = textHeight ? kReadableTextHeight / *textHeight : kEnlargedLongSide / longSide;
  const double clamped = std::clamp(wanted, 1.0, kLargestEnlargement);
  const double limit = maxDimension / longSide;
  // A NaN limit leaves only the 1 to 3 clamp; a real limit may pull the scale below 1.
  return std::isnan(limit) ? clamped : std::min(clamped, limit);
}

bool readableAsItIs(int width, int height, double maxDimension, std::optional<double> textHeight) {
  return textHeight && *textHeight >= kWholePageTextHeight && !(std::max(width, height) > maxDimension);
}

}  // namespace

OcrTiling planOcrTiles(int width, int height, double maxDimension, std::optional<double> textHeight) {
  OcrTiling tiling;
  // Tiles serve enlargement; text large enough is read as the engine reads a whole page.
  const bool whole = readableAsItIs(width, height, maxDimension, textHeight);
  // A 3900 by 2400 page not read whole gets side max(1100, 1300) = 1300, so 3 columns and 2 rows
  // of 1300 by 1200 cells.
  const int side = whole ? std::max({width, height, 1}) : std::max(1100, std::max(width, height) / 3);
  tiling.columns = std::max(1, (width + side - 1) / side);
  tiling.rows = std::max(1, (height + side - 1) / side);
  tiling.cellWidth = static_cast<double>(width) / tiling.columns;
  tiling.cellHeight = static_cast<double>(height) / tiling.rows;
  for (int row = 0; row < tiling.rows; ++row) {
    for (int column = 0; column < tiling.columns; ++column) {
      OcrTile tile;
      tile.column = column;
      tile.row = row;
      tile.coreLeft = column * tiling.cellWidth;
      tile.coreRight = tile.coreLeft + tiling.cellWidth;
      tile.coreTop = row * tiling.cellHeight;
      tile.coreBottom = tile.coreTop + tiling.cellHeight;
      // Floor and ceil keep the pixel tile at least as large as its core plus margin.
      tile.left = static_cast<int>(std::floor(std::max(tile.coreLeft - kOcrTileMargin, 0.0)));
      tile.right = static_cast<int>(std::ceil(std::min(tile.coreRight + kOcrTileMargin, 1.0 * width)));
      tile.top = static_cast<int>(std::floor(std::max(tile.coreTop - kOcrTileMargin, 0.0)));
      tile.bottom =
          static_cast<int>(std::ceil(std::min(tile.coreBottom + kOcrTileMargin, 1.0 * height)));
      tile.scale = whole ? 1 : tileScale(tile.width(), tile.height(), maxDimension, textHeight);
      tiling.tiles.push_back(tile);
    }
  }
  return tiling;
}

}  // namespace quillmark::platform
