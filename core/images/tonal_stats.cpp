/*
 * Builds a 256-bin histogram of gray values and takes minimum, maximum, mean and 1st and 99th
 * percentiles from it; autoLevels turns the spread between those percentiles into contrast that
 * stretches it toward 230 and brightness that moves its middle toward 128.
 */
#include "core/images/tonal_stats.hpp"

#include "core/images/rounding.hpp"

#include <algorithm>

namespace quillmark::images {
namespace {

constexpr int kWideRange = 180;
constexpr int kFadedBelowRange = 150;
constexpr int kMinimumRange = 50;
constexpr double kTargetRange = 230;
constexpr double kContrastScale = 40;
constexpr double kMaxContrast = 60;
constexpr double kMaxBrightnessShift = 40;

int percentile(const std::array<long, 256>& histogram, long pixels, double fraction) {
  long cumulative = 0;
  for (int v = 0; v < 256; ++v) {
    cumulative += histogram[v];
    // Of 1000 pixels, the 1st percentile is the first value whose running count reaches 10.
    if (cumulative >= fraction * pixels) return v;
  }
  return 255;
}

}  // namespace

TonalStats tonalStats(const cv::Mat& gray) {
  TonalStats stats;
  const long pixels = static_cast<long>(gray.total());
  if (pixels == 0) return stats;
  double sum = 0;
  for (int y = 0; y < gray.rows; ++y) {
    const std::uint8_t* row = gray.ptr<std::uint8_t>(y);
    for (int x = 0; x < gray.cols; ++x) ++stats.histogram[row[x]];
  }
  stats.minimum = 255;
  stats.maximum = 0;
  for (int v = 0; v < 256; ++v) {
    if (stats.histogram[v] == 0) continue;
    stats.minimum = std::min(stats.minimum, v);
    stats.maximum = std::max(stats.maximum, v);
    sum += static_cast<double>(v) * stats.histogram[v];
  }
  stats.mean = sum / pixels;
  stats.percentile1 = percentile(stats.histogram, pixels, 0.01);
  stats.percentile99 = percentile(stats.histogram, pixels, 0.99);
  return stats;
}

Levels autoLevels(const cv::Mat& gray) {
  const TonalStats stats = tonalStats(gray);
  Levels levels;
  levels.range = stats.percentile99 - stats.percentile1;
  levels.mean = stats.mean;
  if (levels.range > kWideRange) return levels;
  // Range 100: 230 / 100 - 1 = 1.3, times 40 gives contrast 52; ranges under 50 count as 50,
  // giving 144, capped at 60.
  const double stretch = kTargetRange / std::max(levels.range, kMinimumRange) - 1;
  levels.contrast = roundHalfUpToInt(std::min(kMaxContrast, stretch * kContrastScale));
  const double mid = (stats.percentile1 + stats.percentile99) / 2.0;
  // Percentiles 60 and 160 have middle 110, so brightness is (128 - 110) / 2 = 9, within the ±40
  // clamp.
  levels.brightness = roundHalfUpToInt(
      std::clamp((128 - mid) / 2, -kMaxBrightnessShift, kMaxBrightnessShift));
  levels.faded = levels.range < kFadedBelowRange;
  return levels;
}

}  // namespace quillmark::images
