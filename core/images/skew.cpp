/*
 * Estimates text tilt by projection profiles: dark pixels below the Otsu threshold are sampled on
 * a grid and projected across each candidate angle from -10 to 10 degrees. The angle whose
 * projection histogram has the largest variance wins, because lines lying along the projection
 * pile into few bins. The winning variance also sets the confidence, scaled against a fixed
 * reference and capped at 1.
 */
#include "core/images/skew.hpp"

#include "core/images/tonal_stats.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quillmark::images {
namespace {

constexpr double kMaxAngle = 10;
constexpr double kAngleStep = 0.25;
constexpr int kSamplesAcross = 500;
constexpr double kLevelBelow = 0.3;
constexpr double kConfidentScore = 10000;

double profileVariance(const std::vector<cv::Point>& ink, cv::Size size, double degrees) {
  const double radians = degrees * std::numbers::pi / 180.0;
  const double s = std::sin(radians);
  const double c = std::cos(radians);
  // The rectangle's extent across the lines, so every pixel fits in the bins; at 0 degrees it is
  // the height and each bin is one row.
  const int bins = static_cast<int>(std::ceil(std::abs(size.width * s) + size.height * std::abs(c)));
  if (ink.empty() || bins <= 0) return 0;
  std::vector<long> counts(bins, 0);
  for (const cv::Point& p : ink) {
    // Centres the point, projects it and shifts by half the bins; at 0 degrees this gives bin = y.
    const int bin = static_cast<int>(
        std::floor((p.x - size.width / 2.0) * s + (p.y - size.height / 2.0) * c + bins / 2.0));
    if (bin >= 0 && bin < bins) ++counts[bin];
  }
  double mean = 0;
  for (const long count : counts) mean += count;
  mean /= bins;
  double variance = 0;
  for (const long count : counts) variance += (count - mean) * (count - mean);
  return variance / bins;
}

std::vector<cv::Point> sampleInk(const cv::Mat& gray) {
  const int threshold = otsuThreshold(gray);
  // Keeps about 500 samples across the shorter side: 2000 pixels gives step 4, anything under 1000
  // gives step 1.
  const int step = std::max(1, std::min(gray.cols, gray.rows) / kSamplesAcross);
  std::vector<cv::Point> ink;
  for (int y = 0; y < gray.rows; y += step) {
    const std::uint8_t* row = gray.ptr<std::uint8_t>(y);
    for (int x = 0; x < gray.cols; x += step) {
      if (row[x] < threshold) ink.emplace_back(x, y);
    }
  }
  return ink;
}

}  // namespace

int otsuThreshold(const cv::Mat& gray) {
  const TonalStats stats = tonalStats(gray);
  const double total = static_cast<double>(gray.total());
  double sumAll = 0;
  for (int v = 0; v < 256; ++v) sumAll += static_cast<double>(v) * stats.histogram[v];
  double weightBelow = 0, sumBelow = 0, bestVariance = -1;
  int best = 0;
  for (int t = 0; t < 256; ++t) {
    // Class "below" holds values < t, so t is the first value counted as paper.
    if (weightBelow > 0 && weightBelow < total) {
      const double meanBelow = sumBelow / weightBelow;
      const double meanAbove = (sumAll - sumBelow) / (total - weightBelow);
      // Between-class variance without the division by total squared, which does not change which
      // t is largest; the strict > below keeps the lowest t on ties.
      const double between =
          weightBelow * (total - weightBelow) * (meanBelow - meanAbove) * (meanBelow - meanAbove);
      if (between > bestVariance) {
        bestVariance = between;
        best = t;
      }
    }
    weightBelow += stats.histogram[t];
    sumBelow += static_cast<double>(t) * stats.histogram[t];
  }
  return best;
}

Skew detectSkew(const cv::Mat& gray) {
  const std::vector<cv::Point> ink = sampleInk(gray);
  double bestAngle = 0;
  double bestScore = -1;
  // lround(20 / 0.25) = 80 steps, inclusive, so 81 angles; each is computed from i and lands
  // exactly on a quarter degree.
  const int steps = static_cast<int>(std::lround(2 * kMaxAngle / kAngleStep));
  for (int i = 0; i <= steps; ++i) {
    const double angle = -kMaxAngle + i * kAngleStep;
    const double score = profileVariance(ink, gray.size(), angle);
    if (score > bestScore) {
      bestScore = score;
      bestAngle = angle;
    }
  }
  Skew skew;
  skew.confidence = std::min(1.0, bestScore / kConfidentScore);
  // Lines turned clockwise by t (sloping down to the right, y pointing down) project flattest
  // at a = -t, and straightening turns clockwise by its angle: so a itself is the angle that
  // levels them. Its negation would double the tilt.
  skew.angle = std::abs(bestAngle) < kLevelBelow ? 0 : bestAngle;
  return skew;
}

}  // namespace quillmark::images
