/*
 * Validates an edits record read from JSON, writes it back, and tells whether a record changes
 * anything. editsFromJson reads each field through numberField, which treats a missing or null key
 * as its default. It throws Invalid, naming the field, for a non-number or an out-of-range value.
 * Integer fields are rounded half up after the range check. Rotation must be a whole multiple of
 * 90 and is normalised to 0..270. A crop needs a positive size and must stay inside the image
 * within a 0.01% tolerance.
 */
#include "core/images/image_edits.hpp"

#include "core/images/rounding.hpp"
#include "core/util/error.hpp"

#include <string>

namespace quillmark::images {
namespace {

// A crop edge may sit a hair past 100% after the percent arithmetic of a crop control.
constexpr double kCropTolerancePercent = 0.01;

[[noreturn]] void invalid(const std::string& message) {
  throw util::Error(util::ErrorKind::Invalid, "Invalid image edits: " + message);
}

double numberField(const nlohmann::json& json, const char* key, double fallback, double low,
                   double high) {
  if (!json.contains(key) || json[key].is_null()) return fallback;
  if (!json[key].is_number()) invalid(std::string(key) + " must be a number");
  const double value = json[key].get<double>();
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!(value >= low && value <= high)) {
    // Bounds are printed as integers, so the deskew range reads "-15 and 15".
    invalid(std::string(key) + " must be between " + std::to_string(static_cast<int>(low)) +
            " and " + std::to_string(static_cast<int>(high)));
  }
  return value;
}

int integerField(const nlohmann::json& json, const char* key, int low, int high) {
  // Rounds after the range check, so 99.6 passes and becomes 100; a missing key gives 0.
  return roundHalfUpToInt(numberField(json, key, 0, low, high));
}

int rotationField(const nlohmann::json& json) {
  const double value = numberField(json, "rotation", 0, -3600, 3600);
  const int degrees = roundHalfUpToInt(value);
  // degrees != value refuses fractions: 90.4 rounds to 90 but differs and is rejected. After that,
  // -90 normalises to 270 and 450 to 90.
  if (degrees != value || degrees % 90 != 0) invalid("rotation must be a multiple of 90");
  return ((degrees % 360) + 360) % 360;
}

std::optional<CropRect> cropField(const nlohmann::json& json) {
  if (!json.contains("crop") || json["crop"].is_null()) return std::nullopt;
  const nlohmann::json& crop = json["crop"];
  if (!crop.is_object()) invalid("crop must be an object");
  // Missing width or height default to 0, which the next check refuses.
  CropRect rect{numberField(crop, "x", 0, 0, 100), numberField(crop, "y", 0, 0, 100),
                numberField(crop, "width", 0, 0, 100), numberField(crop, "height", 0, 0, 100)};
  if (rect.width <= 0 || rect.height <= 0) invalid("crop must have a width and a height");
  // For example, x 50 with width 50.005 passes, while x 50 with width 50.02 is refused.
  if (rect.x + rect.width > 100 + kCropTolerancePercent ||
      rect.y + rect.height > 100 + kCropTolerancePercent) {
    invalid("crop must lie inside the image");
  }
  return rect;
}

}  // namespace

bool hasEdits(const ImageEdits& edits) {
  // Only positive sharpen and localContrast count, so a negative value set in code is treated as
  // no change.
  return edits.rotation != 0 || edits.crop.has_value() || edits.deskewAngle != 0 ||
         edits.brightness != 0 || edits.contrast != 0 || edits.grayscale ||
         edits.sharpen > 0 || edits.localContrast > 0;
}

nlohmann::ordered_json editsToJson(const ImageEdits& edits) {
  // ordered_json keeps insertion order, so keys come out in this sequence, and crop is left out
  // entirely when unset.
  nlohmann::ordered_json json = {{"rotation", edits.rotation},
                                 {"deskewAngle", edits.deskewAngle}};
  if (edits.crop) {
    json["crop"] = {{"x", edits.crop->x},
                    {"y", edits.crop->y},
                    {"width", edits.crop->width},
                    {"height", edits.crop->height}};
  }
  json["brightness"] = edits.brightness;
  json["contrast"] = edits.contrast;
  json["grayscale"] = edits.grayscale;
  json["sharpen"] = edits.sharpen;
  json["localContrast"] = edits.localContrast;
  return json;
}

ImageEdits editsFromJson(const nlohmann::json& json) {
  if (!json.is_object()) invalid("expected an object");
  ImageEdits edits;
  edits.rotation = rotationField(json);
  edits.deskewAngle = numberField(json, "deskewAngle", 0, -kMaxDeskewDegrees, kMaxDeskewDegrees);
  edits.crop = cropField(json);
  edits.brightness = integerField(json, "brightness", -100, 100);
  edits.contrast = integerField(json, "contrast", -100, 100);
  // grayscale is handled apart from numberField because it must be a boolean; absent or null
  // leaves false.
  if (json.contains("grayscale") && !json["grayscale"].is_null()) {
    if (!json["grayscale"].is_boolean()) invalid("grayscale must be true or false");
    edits.grayscale = json["grayscale"].get<bool>();
  }
  edits.sharpen = integerField(json, "sharpen", 0, 100);
  edits.localContrast = integerField(json, "localContrast", 0, 100);
  return edits;
}

}  // namespace quillmark::images
