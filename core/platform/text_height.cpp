#include "core/platform/text_height.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace quillmark::platform {
namespace {

// Shapes smaller than this are specks and dots; fewer shapes than this say nothing of text.
constexpr int kSmallestLetter = 4;
constexpr std::size_t kFewestLetters = 20;
// Rules, frames and pictures are wider or taller than letters by far.
constexpr int kWidestPerHeight = 4;
constexpr int kTallestFractionOfPage = 20;

}  // namespace

std::optional<double> typicalTextHeight(const cv::Mat& grey) {
  if (grey.empty()) return std::nullopt;
  cv::Mat ink;
  cv::threshold(grey, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
  const int tallest = std::max(kSmallestLetter, std::max(grey.rows, grey.cols) / kTallestFractionOfPage);
  std::vector<int> heights;
  for (int label = 1; label < count; ++label) {  // 0 is the background
    const int width = stats.at<int>(label, cv::CC_STAT_WIDTH);
    const int height = stats.at<int>(label, cv::CC_STAT_HEIGHT);
    if (height < kSmallestLetter || height > tallest || width > kWidestPerHeight * height) continue;
    heights.push_back(height);
  }
  if (heights.size() < kFewestLetters) return std::nullopt;
  const auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  return *middle;
}

}  // namespace quillmark::platform
