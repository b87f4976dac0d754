/*
 * Chooses edits from the page's own gray values. smartAdjust runs crop, skew and levels on one
 * shared result in that order; each records its findings in details and, only when they pass its
 * bar, sets edits and adds to the confidence, after which fixed enhancements are added and the
 * confidence capped at 1. smartAdjustForAll uses the levels alone to grade contrast, local
 * contrast and sharpening by how faded the page is, crops only above a larger removed area, and
 * keeps no details or confidence.
 */
#include "core/images/smart_adjust.hpp"

#include "core/images/content_bounds.hpp"
#include "core/images/rounding.hpp"
#include "core/images/skew.hpp"
#include "core/images/tonal_stats.hpp"
#include "core/images/tone_adjustments.hpp"

#include <algorithm>
#include <cmath>

namespace quillmark::images {
namespace {

constexpr double kCropMarginPercent = 3;
constexpr double kCropMinRemoved = 3;
constexpr double kCropMinRemovedForAll = 5;
constexpr double kSkewMinConfidence = 0.2;
constexpr double kSkewMinAngle = 0.3;
constexpr int kSmartLocalContrast = 5;
constexpr int kSmartSharpen = 40;
constexpr int kSmartContrastFloor = 20;
constexpr int kSmartContrastRaised = 25;
constexpr int kForAllContrastFloor = 20;
// Queue-wide rule: faded pages get adaptive contrast rising from 5 to 25 as their range
// shrinks, and the most sharpening; crisp pages (range over 200) the least.
constexpr int kFadedRangeLimit = 150;
constexpr int kCrispRangeAbove = 200;
constexpr double kFadedLocalContrastBase = 5;
constexpr double kFadedLocalContrastSpan = 20;
constexpr int kPlainLocalContrast = 5;
constexpr int kFadedSharpen = 45;
constexpr int kCrispSharpen = 25;
constexpr int kPlainSharpen = 35;

bool isDegenerate(const cv::Mat& gray) {
  if (std::min(gray.cols, gray.rows) < kMinAnalysisSide) return true;
  const TonalStats stats = tonalStats(gray);
  return stats.minimum == stats.maximum;
}

nlohmann::ordered_json cropDetails(const CropSuggestion& suggestion) {
  return {{"top", suggestion.bounds.top},
          {"bottom", suggestion.bounds.bottom},
          {"left", suggestion.bounds.left},
          {"right", suggestion.bounds.right},
          {"areaRemovedPercent", suggestion.areaRemovedPercent},
          {"note", suggestion.bounds.note}};
}

void adjustCrop(const cv::Mat& gray, SmartAdjustResult& result) {
  const CropSuggestion suggestion = cropSuggestion(gray, kCropMarginPercent);
  result.details["crop"] = cropDetails(suggestion);
  // The flag repeats the test below, so details show the found crop even when 3 percent or less is
  // removed and it is not applied.
  result.details["crop"]["applied"] = suggestion.areaRemovedPercent > kCropMinRemoved;
  if (suggestion.areaRemovedPercent <= kCropMinRemoved) return;
  result.edits.crop = suggestion.crop;
  result.confidence += 0.3;
}

void adjustSkew(const cv::Mat& gray, SmartAdjustResult& result) {
  const Skew skew = detectSkew(gray);
  result.details["skew"] = {{"angle", skew.angle}, {"confidence", skew.confidence}};
  const double size = std::abs(skew.angle);
  // Weak, near-level or too large angles leave the edit untouched; details still hold what was
  // found.
  if (skew.confidence <= kSkewMinConfidence || size <= kSkewMinAngle || size >= kMaxDeskewDegrees) {
    return;
  }
  result.edits.deskewAngle = roundHalfUp(skew.angle * 10) / 10;
  // Adds up to 0.2, scaled by the detection's confidence: 0.5 adds 0.1.
  result.confidence += 0.2 * skew.confidence;
}

void adjustLevels(const cv::Mat& gray, SmartAdjustResult& result) {
  const Levels levels = autoLevels(gray);
  result.details["levels"] = {{"brightness", levels.brightness},
                              {"contrast", levels.contrast},
                              {"range", levels.range},
                              {"mean", levels.mean}};
  // autoLevels leaves both at 0 for a range over 180, so such pages add no confidence here.
  if (levels.brightness == 0 && levels.contrast == 0) return;
  result.edits.brightness = levels.brightness;
  result.edits.contrast = levels.contrast;
  result.confidence += 0.2;
}

}  // namespace

SmartAdjustResult smartAdjust(const cv::Mat& image) {
  const cv::Mat gray = grayValues(image);
  SmartAdjustResult result;
  if (isDegenerate(gray)) {
    result.details["note"] = "Nothing to analyse: the image is too small or of one tone";
    return result;
  }
  adjustCrop(gray, result);
  adjustSkew(gray, result);
  adjustLevels(gray, result);
  result.edits.grayscale = true;
  result.confidence += 0.1;
  result.edits.localContrast = kSmartLocalContrast;
  result.edits.sharpen = kSmartSharpen;
  // A levels contrast of 10 becomes 25, while 20 to 24 are kept as they are.
  if (result.edits.contrast < kSmartContrastFloor) result.edits.contrast = kSmartContrastRaised;
  result.confidence = std::min(1.0, result.confidence);
  return result;
}

ImageEdits smartAdjustForAll(const cv::Mat& image) {
  const cv::Mat gray = grayValues(image);
  ImageEdits edits;
  if (isDegenerate(gray)) return edits;
  const Levels levels = autoLevels(gray);
  edits.grayscale = true;
  edits.brightness = levels.brightness;
  // Unlike the single-image rule, low contrasts are lifted only to 20.
  edits.contrast = std::max(levels.contrast, kForAllContrastFloor);
  if (levels.faded) {
    // Range 100: 5 + 50 / 150 × 20 = 11.67, rounded to 12; range 0 gives 25. Faded means a range
    // under 150, so the term is never negative here.
    edits.localContrast = roundHalfUpToInt(
        kFadedLocalContrastBase +
        std::max(0, kFadedRangeLimit - levels.range) / double(kFadedRangeLimit) * kFadedLocalContrastSpan);
    edits.sharpen = kFadedSharpen;
  } else {
    // Only ranges of at least 150 reach here; over 200 counts as crisp, the rest stay plain.
    const bool crisp = levels.range > kCrispRangeAbove;
    edits.localContrast = crisp ? 0 : kPlainLocalContrast;
    edits.sharpen = crisp ? kCrispSharpen : kPlainSharpen;
  }
  const CropSuggestion suggestion = cropSuggestion(gray, kCropMarginPercent);
  // The queue-wide rule needs more than 5 percent removed, against 3 for a single image.
  if (suggestion.areaRemovedPercent > kCropMinRemovedForAll) edits.crop = suggestion.crop;
  return edits;
}

}  // namespace quillmark::images
