/*
 * Builds one 256-entry tone map per 32 x 32 tile from a clipped histogram. It then maps each pixel
 * through the four nearest tile maps, weighted bilinearly by its distance to their centres.
 * tileMapping builds each map, and gridSample turns a pixel coordinate into two tile indices and a
 * blend weight. equalizeLocalContrast fills every map, in row-major order, before reading any of
 * them.
 */
#include "core/images/local_contrast.hpp"

#include "core/images/rounding.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quillmark::images {
namespace {

using ToneMap = std::array<double, 256>;

constexpr int kBins = 256;
constexpr double kClipStrengthScale = 1.5;

ToneMap tileMapping(const cv::Mat& gray, const cv::Rect& tile, int strength) {
  std::array<long, kBins> histogram{};
  for (int y = tile.y; y < tile.y + tile.height; ++y) {
    const std::uint8_t* row = gray.ptr<std::uint8_t>(y);
    for (int x = tile.x; x < tile.x + tile.width; ++x) ++histogram[row[x]];
  }
  ToneMap mapping{};
  for (int v = 0; v < kBins; ++v) mapping[v] = v;
  // Zero or one distinct value gives the identity map.
  if (std::count_if(histogram.begin(), histogram.end(), [](long n) { return n > 0; }) <= 1) {
    return mapping;
  }
  const double factor = 1.0 + strength / 100.0 * kClipStrengthScale;
  // For a full 32 x 32 tile at strength 100: factor 2.5 and clip limit floor(2.5 * 1024 / 256) =
  // 10.
  const long clipLimit = static_cast<long>(std::floor(factor * tile.area() / kBins));
  long excess = 0;
  for (long& count : histogram) {
    if (count > clipLimit) {
      excess += count - clipLimit;
      count = clipLimit;
    }
  }
  // The excess is spread equally over all bins, and the remainder of the division is dropped.
  const long share = excess / kBins;
  long cumulative = 0;
  long firstNonZero = 0;
  std::array<long, kBins> cdf{};
  for (int v = 0; v < kBins; ++v) {
    cumulative += histogram[v] + share;
    cdf[v] = cumulative;
    // The first non-zero running total becomes the baseline, so the lowest value present maps to
    // 0; with a positive share every bin is non-zero and this is cdf[0].
    if (firstNonZero == 0) firstNonZero = cumulative;
  }
  const long spread = cumulative - firstNonZero;
  for (int v = 0; v < kBins; ++v) {
    if (spread > 0) {
      // Scales the cdf so that it spans 0..255, with the last bin at 255.
      mapping[v] = std::clamp(roundHalfUp((cdf[v] - firstNonZero) * 255.0 / spread), 0.0, 255.0);
    }
  }
  return mapping;
}

// The grid position of a pixel coordinate: the lower tile index (clamped to the grid) and the
// weight of the next tile, which is left unclamped so pixels before the first tile centre
// extrapolate.
struct GridSample {
  int low;
  int high;
  double weight;
};

GridSample gridSample(int coordinate, int tiles) {
  // Tile centres sit half a tile in: x 16 gives position 0, the centre of tile 0; x 0 gives -0.5,
  // so low is clamped to 0 and the weight is -0.5, extrapolating.
  const double position = static_cast<double>(coordinate) / kLocalContrastTile - 0.5;
  const int low = std::clamp(static_cast<int>(std::floor(position)), 0, tiles - 1);
  // high is clamped to the last tile, so past the last centre both indices coincide and the weight
  // no longer matters.
  return {low, std::min(low + 1, tiles - 1), position - low};
}

}  // namespace

cv::Mat equalizeLocalContrast(const cv::Mat& gray, int strength) {
  // Ceiling division gives a partial last column or row its own map; 100 columns give 4 tiles, the
  // last one 4 pixels wide.
  const int tilesX = (gray.cols + kLocalContrastTile - 1) / kLocalContrastTile;
  const int tilesY = (gray.rows + kLocalContrastTile - 1) / kLocalContrastTile;
  std::vector<ToneMap> maps;
  maps.reserve(static_cast<size_t>(tilesX) * tilesY);
  for (int ty = 0; ty < tilesY; ++ty) {
    for (int tx = 0; tx < tilesX; ++tx) {
      const cv::Rect tile(tx * kLocalContrastTile, ty * kLocalContrastTile,
                          std::min(kLocalContrastTile, gray.cols - tx * kLocalContrastTile),
                          std::min(kLocalContrastTile, gray.rows - ty * kLocalContrastTile));
      maps.push_back(tileMapping(gray, tile, strength));
    }
  }
  const auto map = [&](int tx, int ty) -> const ToneMap& { return maps[ty * tilesX + tx]; };
  std::vector<GridSample> columns(gray.cols);
  for (int x = 0; x < gray.cols; ++x) columns[x] = gridSample(x, tilesX);
  cv::Mat result(gray.size(), CV_8UC1);
  for (int y = 0; y < gray.rows; ++y) {
    const GridSample row = gridSample(y, tilesY);
    const std::uint8_t* source = gray.ptr<std::uint8_t>(y);
    std::uint8_t* target = result.ptr<std::uint8_t>(y);
    for (int x = 0; x < gray.cols; ++x) {
      const GridSample& column = columns[x];
      const int v = source[x];
      const double top = map(column.low, row.low)[v] * (1 - column.weight) +
                         map(column.high, row.low)[v] * column.weight;
      const double bottom = map(column.low, row.high)[v] * (1 - column.weight) +
                            map(column.high, row.high)[v] * column.weight;
      // Blends the upper and lower row results vertically with the row weight.
      target[x] = toChannel(top * (1 - row.weight) + bottom * row.weight);
    }
  }
  return result;
}

}  // namespace quillmark::images
