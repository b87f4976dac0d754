#pragma once
// The grey picture of a page that column detection reads: one byte per pixel, row by row.

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace quillmark::cleanup {

// Pages are analysed at this width whatever their size, so every threshold in pixels means
// the same on every page.
constexpr int kGreyImageWidth = 2000;

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height

  std::uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  const std::uint8_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

// (299 R + 587 G + 114 B) / 1000, truncated, of 8-bit BGR pixels.
GreyImage greyFromBgr(const cv::Mat& bgr);

}  // namespace quillmark::cleanup
