#pragma once
// Adaptive (tile-based) contrast: histogram equalisation per 32 x 32 tile with a clip limit,
// blended bilinearly between tiles. OpenCV's CLAHE differs in its clipping, redistribution and
// interpolation, and the product defines every one of them, so this is written out.

#include <opencv2/core.hpp>

namespace quillmark::images {

constexpr int kLocalContrastTile = 32;

// `strength` is the edits' localContrast, 1..100. Takes and returns CV_8UC1 gray values.
// A tile whose pixels all share one value has no spread to stretch and maps each value to
// itself, so a flat page (or a flat margin) comes out unchanged rather than shifted unevenly
// from tile to tile.
cv::Mat equalizeLocalContrast(const cv::Mat& gray, int strength);

}  // namespace quillmark::images
