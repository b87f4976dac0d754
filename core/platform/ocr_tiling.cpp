#include "core/platform/ocr_tiling.hpp"

#include <algorithm>
#include <cmath>

namespace quillmark::platform {
namespace {

double tileScale(int tileWidth, int tileHeight, double maxDimension) {
  const double longSide = std::max(tileWidth, tileHeight);
  const double wanted = std::clamp(3000.0 / longSide, 1.0, 3.0);
  const double limit = maxDimension / longSide;
  return std::isnan(limit) ? wanted : std::min(wanted, limit);
}

}  // namespace

OcrTiling planOcrTiles(int width, int height, double maxDimension) {
  OcrTiling tiling;
  const int side = std::max(1100, std::max(width, height) / 3);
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
      tile.left = static_cast<int>(std::floor(std::max(tile.coreLeft - kOcrTileMargin, 0.0)));
      tile.right = static_cast<int>(std::ceil(std::min(tile.coreRight + kOcrTileMargin, 1.0 * width)));
      tile.top = static_cast<int>(std::floor(std::max(tile.coreTop - kOcrTileMargin, 0.0)));
      tile.bottom =
          static_cast<int>(std::ceil(std::min(tile.coreBottom + kOcrTileMargin, 1.0 * height)));
      tile.scale = tileScale(tile.width(), tile.height(), maxDimension);
      tiling.tiles.push_back(tile);
    }
  }
  return tiling;
}

}  // namespace quillmark::platform
