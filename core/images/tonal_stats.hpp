#pragma once
// Tonal statistics of a page's gray values and the automatic levels derived from them.

#include <opencv2/core.hpp>

#include <array>

namespace quillmark::images {

struct TonalStats {
  std::array<long, 256> histogram{};
  int minimum = 0;
  int maximum = 0;
  double mean = 0;
  int percentile1 = 0;   // smallest value where the cumulative count reaches 1% of pixels
  int percentile99 = 255;
};

// Of CV_8UC1 gray values; an empty image gives the defaults.
TonalStats tonalStats(const cv::Mat& gray);

struct Levels {
  int brightness = 0;
  int contrast = 0;
  int range = 0;  // 99th minus 1st percentile
  double mean = 0;
  bool faded = false;
};

// Brightness and contrast that stretch a narrow tonal range; nothing for pages whose range
// exceeds 180. Takes CV_8UC1 gray values.
Levels autoLevels(const cv::Mat& gray);

}  // namespace quillmark::images
