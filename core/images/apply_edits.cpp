/*
 * Applies an ImageEdits record to a copy of an image, tones first on the full canvas and geometry
 * after; cropFrameEdits gives the record a crop control is drawn against.
 */
#include "core/images/apply_edits.hpp"

#include "core/images/geometry.hpp"
#include "core/images/local_contrast.hpp"
#include "core/images/rounding.hpp"
#include "core/images/sharpen.hpp"
#include "core/images/tone_adjustments.hpp"

#include <optional>

namespace quillmark::images {
namespace {

// Adaptive contrast already lifts the page; brightness is softened so the two do not add up.
int effectiveBrightness(const ImageEdits& edits) {
  if (edits.localContrast <= 0 || edits.brightness == 0) return edits.brightness;
  // Example: brightness 40 with localContrast 50 becomes 40 × 0.75 = 30; at localContrast 100 it
  // is halved to 20.
  return roundHalfUpToInt(edits.brightness * (1.0 - edits.localContrast / 200.0));
}

void applyTones(cv::Mat& canvas, const ImageEdits& edits) {
  std::optional<cv::Mat> gray;
  if (edits.grayscale) {
    gray = grayValues(canvas);
    writeGray(*gray, canvas);
  }
  if (edits.localContrast > 0) {
    const cv::Mat equalized = equalizeLocalContrast(gray ? *gray : grayValues(canvas),
                                                    edits.localContrast);
    writeGray(equalized, canvas);
  }
  const int brightness = effectiveBrightness(edits);
  if (brightness != 0 || edits.contrast != 0) {
    applyBrightnessContrast(canvas, brightness, edits.contrast);
  }
  // Sharpening reads the gray values after brightness and contrast, so it works on the adjusted
  // tones.
  if (edits.sharpen > 0) writeGray(unsharpMask(grayValues(canvas), edits.sharpen), canvas);
}

}  // namespace

cv::Mat applyEdits(const cv::Mat& image, const ImageEdits& edits) {
  cv::Mat canvas = image.clone();
  applyTones(canvas, edits);
  if (edits.rotation != 0) canvas = rotateQuarterTurns(canvas, edits.rotation);
  if (edits.deskewAngle != 0) canvas = straighten(canvas, edits.deskewAngle);
  // The clone copies the cropped region, so the result does not share pixels with the larger
  // canvas.
  if (edits.crop) canvas = canvas(cropPixels(canvas.size(), *edits.crop)).clone();
  return canvas;
}

ImageEdits cropFrameEdits(const ImageEdits& edits) {
  ImageEdits frame = edits;
  frame.crop.reset();
  return frame;
}

}  // namespace quillmark::images
