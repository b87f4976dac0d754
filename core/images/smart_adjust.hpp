#pragma once
// Smart Adjust: edits chosen from the page itself (crop to content, straighten, levels, and
// the enhancements that help faded handwriting). Two rules: one for the image being prepared,
// a different one when the whole queue is adjusted at once.

#include "core/images/image_edits.hpp"

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

namespace quillmark::images {

// Images smaller than this on their shorter side, or of one gray level, carry no layout or
// tone to analyse: they get the neutral edits.
constexpr int kMinAnalysisSide = 16;

struct SmartAdjustResult {
  ImageEdits edits;
  double confidence = 0;           // 0..1
  nlohmann::ordered_json details;  // crop, skew and levels as found
};

// Takes an 8-bit BGR image.
SmartAdjustResult smartAdjust(const cv::Mat& image);

ImageEdits smartAdjustForAll(const cv::Mat& image);

}  // namespace quillmark::images
