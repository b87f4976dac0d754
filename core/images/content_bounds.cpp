/*
 * Finds the rectangle of page content in a gray image by estimating the background from the
 * corners and then scanning inward from each edge for the first row or column that looks like
 * content. A line counts as content when enough sampled pixels differ from the background by more
 * than a threshold or sit on a strong Sobel edge. Rows are found first, and columns are then
 * tested only between the found top and bottom. cropSuggestion widens those bounds by a margin and
 * turns them into a percent crop.
 */
#include "core/images/content_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quillmark::images {
namespace {

constexpr int kMaxCornerSide = 50;
constexpr double kCornerFraction = 0.05;
constexpr int kDarkBelow = 128;
constexpr int kMinThreshold = 40;
constexpr int kMaxThreshold = 80;
constexpr int kSamplesAcross = 200;
constexpr double kInkShare = 0.15;
constexpr double kEdgeShare = 0.075;
constexpr double kEdgeStrength = 40;
constexpr double kFillsImage = 0.95;

struct Background {
  int gray = 255;
  bool dark = false;
};

// The median of the four corner squares. Tiny images still get one-pixel corners, so the
// median never runs over nothing.
Background cornerBackground(const cv::Mat& gray) {
  const int shorter = std::min(gray.cols, gray.rows);
  // Example: an 800-pixel shorter side gives 40; 3000 gives 150, capped to 50; 10 gives 0, raised
  // to 1.
  const int side = std::max(1, std::min(kMaxCornerSide,
                                        static_cast<int>(std::floor(kCornerFraction * shorter))));
  std::vector<std::uint8_t> pixels;
  for (const cv::Point corner : {cv::Point(0, 0), cv::Point(gray.cols - side, 0),
                                 cv::Point(0, gray.rows - side),
                                 cv::Point(gray.cols - side, gray.rows - side)}) {
    const cv::Mat square = gray(cv::Rect(corner, cv::Size(side, side)));
    for (int y = 0; y < square.rows; ++y) {
      pixels.insert(pixels.end(), square.ptr<std::uint8_t>(y), square.ptr<std::uint8_t>(y) + side);
    }
  }
  // nth_element puts the median at the middle index without a full sort: four 40-pixel squares
  // give 6400 values and the median is index 3200.
  std::nth_element(pixels.begin(), pixels.begin() + pixels.size() / 2, pixels.end());
  const int median = pixels[pixels.size() / 2];
  return {median, median < kDarkBelow};
}

class ContentTest {
public:
  ContentTest(const cv::Mat& gray, Background background)
      : gray_(gray), background_(background),
        threshold_(std::max(kMinThreshold, std::min(kMaxThreshold, 255 - background.gray / 2))),
        step_(std::max(1, std::min(gray.cols, gray.rows) / kSamplesAcross)) {}

  bool rowHasContent(int y) const {
    return holdsContent([&](int i) { return cv::Point(i, y); }, 0, gray_.cols);
  }
  bool columnHasContent(int x, int top, int bottom) const {
    return holdsContent([&](int i) { return cv::Point(x, i); }, top, bottom + 1);
  }

private:
  template <typename At>
  bool holdsContent(At at, int from, int to) const {
    int samples = 0, ink = 0, edges = 0;
    for (int i = from; i < to; i += step_) {
      const cv::Point point = at(i);
      ++samples;
      const int value = gray_.at<std::uint8_t>(point);
      // On a light page ink is darker than the background and on a dark page lighter, so the
      // difference is taken the other way round.
      const int difference = background_.dark ? value - background_.gray : background_.gray - value;
      if (difference > threshold_) ++ink;
      if (edgeStrength(point) > kEdgeStrength) ++edges;
    }
    // Example: a 250-sample row is content with 38 ink samples (more than 37.5) or 19 edge samples
    // (more than 18.75).
    return ink > kInkShare * samples || edges > kEdgeShare * samples;
  }

  // Sobel gradient magnitude, capped at 255 and 0 on the image border.
  double edgeStrength(cv::Point p) const {
    if (p.x <= 0 || p.y <= 0 || p.x >= gray_.cols - 1 || p.y >= gray_.rows - 1) return 0;
    const auto v = [&](int dx, int dy) { return static_cast<int>(gray_.at<std::uint8_t>(p.y + dy, p.x + dx)); };
    const int gx = v(1, -1) + 2 * v(1, 0) + v(1, 1) - v(-1, -1) - 2 * v(-1, 0) - v(-1, 1);
    const int gy = v(-1, 1) + 2 * v(0, 1) + v(1, 1) - v(-1, -1) - 2 * v(0, -1) - v(1, -1);
    return std::min(255.0, std::sqrt(static_cast<double>(gx * gx + gy * gy)));
  }

  const cv::Mat& gray_;
  Background background_;
  int threshold_;
  int step_;
};

ContentBounds wholeImage(const cv::Mat& gray, std::string note) {
  return {0, gray.rows - 1, 0, gray.cols - 1, std::move(note)};
}

}  // namespace

ContentBounds detectContentBounds(const cv::Mat& gray) {
  const ContentTest test(gray, cornerBackground(gray));
  ContentBounds bounds{0, gray.rows - 1, 0, gray.cols - 1, {}};
  for (int y = 0; y < gray.rows; ++y) {
    if (test.rowHasContent(y)) { bounds.top = y; break; }
  }
  // The search stops above `top`; when no lower row has content, bottom keeps rows − 1.
  for (int y = gray.rows - 1; y > bounds.top; --y) {
    if (test.rowHasContent(y)) { bounds.bottom = y; break; }
  }
  for (int x = 0; x < gray.cols; ++x) {
    if (test.columnHasContent(x, bounds.top, bounds.bottom)) { bounds.left = x; break; }
  }
  for (int x = gray.cols - 1; x > bounds.left; --x) {
    if (test.columnHasContent(x, bounds.top, bounds.bottom)) { bounds.right = x; break; }
  }
  const double heightShare = (bounds.bottom - bounds.top + 1.0) / gray.rows;
  const double widthShare = (bounds.right - bounds.left + 1.0) / gray.cols;
  // Example: bounds covering rows 10–989 of 1000 give a share of 0.98; only when both shares pass
  // 0.95 is the whole image returned.
  if (heightShare > kFillsImage && widthShare > kFillsImage) {
    return wholeImage(gray, "No significant border detected - content fills image");
  }
  // Reached, for example, when the only content is on the last row, so top and bottom are both
  // rows − 1.
  if (bounds.top >= bounds.bottom || bounds.left >= bounds.right) {
    return wholeImage(gray, "Safety fallback - invalid bounds");
  }
  bounds.note = "Detected bounds";
  return bounds;
}

CropSuggestion cropSuggestion(const cv::Mat& gray, double marginPercent) {
  const ContentBounds bounds = detectContentBounds(gray);
  const int width = gray.cols;
  const int height = gray.rows;
  // Margins round up: 2% of a 1000-pixel width gives 20 pixels.
  const int marginX = static_cast<int>(std::ceil(width * marginPercent / 100));
  const int marginY = static_cast<int>(std::ceil(height * marginPercent / 100));
  const int left = std::max(0, bounds.left - marginX);
  const int right = std::min(width - 1, bounds.right + marginX);
  const int top = std::max(0, bounds.top - marginY);
  const int bottom = std::min(height - 1, bounds.bottom + marginY);
  CropSuggestion suggestion;
  suggestion.bounds = bounds;
  // Example: a 1000×800 image with bounds 100–899 and 50–749 and a 2% margin gives columns 80–919
  // and rows 34–765, so x 8%, y 4.25%, width 84% and height 91.5%.
  suggestion.crop = {left * 100.0 / width, top * 100.0 / height,
                     (right - left + 1) * 100.0 / width, (bottom - top + 1) * 100.0 / height};
  const double area = static_cast<double>(width) * height;
  // For the same example 840 × 732 = 614880 of 800000 pixels are kept, so 23.14% is removed.
  suggestion.areaRemovedPercent =
      (area - static_cast<double>(right - left + 1) * (bottom - top + 1)) / area * 100;
  return suggestion;
}

}  // namespace quillmark::images
