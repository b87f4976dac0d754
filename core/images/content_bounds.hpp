#pragma once
// Where a page's content ends and the scanner border or the desk begins, and the crop that
// keeps the content with a margin.

#include "core/images/image_edits.hpp"

#include <opencv2/core.hpp>

#include <string>

namespace quillmark::images {

struct ContentBounds {
  int top = 0;
  int bottom = 0;  // inclusive
  int left = 0;
  int right = 0;   // inclusive
  std::string note;  // why these bounds: the whole image, a fallback, or detected
};

// Takes CV_8UC1 gray values. Returns the whole image when the content fills over 95% of both
// sides or the bounds found are unusable.
ContentBounds detectContentBounds(const cv::Mat& gray);

struct CropSuggestion {
  CropRect crop;
  double areaRemovedPercent = 0;
  ContentBounds bounds;
};

constexpr double kDefaultCropMarginPercent = 2;

CropSuggestion cropSuggestion(const cv::Mat& gray,
                              double marginPercent = kDefaultCropMarginPercent);

}  // namespace quillmark::images
