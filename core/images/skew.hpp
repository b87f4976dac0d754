#pragma once
// Skew detection by projection profiles: the angle at which the ink's row profile is most
// peaked is the angle of the text lines.

#include <opencv2/core.hpp>

namespace quillmark::images {

struct Skew {
  double angle = 0;       // degrees to straighten by (the edits' deskewAngle)
  double confidence = 0;  // 0..1
};

// The gray level maximising Otsu's between-class variance; pixels below it are ink.
int otsuThreshold(const cv::Mat& gray);

// Tries -10..10 degrees in quarter degrees on CV_8UC1 gray values. Angles under 0.3 degrees
// count as level.
Skew detectSkew(const cv::Mat& gray);

}  // namespace quillmark::images
