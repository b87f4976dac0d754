#pragma once
// The image-edits record a user (or Smart Adjust) sets on a queued image. It is applied only
// when the page is sent; the user's file is never changed.

#include <nlohmann/json.hpp>

#include <optional>

namespace quillmark::images {

// The kept area in percent of the rotated and straightened image.
struct CropRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const CropRect&) const = default;
};

struct ImageEdits {
  int rotation = 0;          // clockwise quarter turns in degrees: 0, 90, 180 or 270
  double deskewAngle = 0;    // -15..15 degrees, clockwise positive
  std::optional<CropRect> crop;
  int brightness = 0;        // -100..100
  int contrast = 0;          // -100..100
  bool grayscale = false;
  int sharpen = 0;           // 0..100
  int localContrast = 0;     // 0..100
  bool operator==(const ImageEdits&) const = default;
};

constexpr double kMaxDeskewDegrees = 15;

// True when applying the record would change the image; files without edits are sent as
// they are (re-encoded).
bool hasEdits(const ImageEdits& edits);

// {"rotation", "deskewAngle", "crop"?, "brightness", "contrast", "grayscale", "sharpen",
// "localContrast"}.
nlohmann::ordered_json editsToJson(const ImageEdits& edits);

// Missing fields take their defaults. Throws util::Error (Invalid) for a wrong type or a value
// outside its range, naming the field, so a bad record never reaches the pixel code.
ImageEdits editsFromJson(const nlohmann::json& json);

}  // namespace quillmark::images
