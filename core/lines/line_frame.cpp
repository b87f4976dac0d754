/*
 * Builds the frame of a line-box record (quarter turn, straightening angle, crop) from image
 * edits, writes it to JSON and reads it back, and maps a point of the prepared image back onto the
 * source image. frameFromRecord is lenient: a missing or non-numeric field leaves that part of the
 * frame at its identity value. FrameGeometry works out the image size after each stage once, from
 * the source size. toSource then undoes the stages in reverse order: first the crop offset, then
 * the straightening, then the quarter turn.
 */
#include "core/lines/line_frame.hpp"

#include "core/images/geometry.hpp"

#include <cmath>
#include <numbers>

namespace quillmark::lines {
namespace {

using Json = nlohmann::ordered_json;

// Brings any whole number of degrees into 0..359, negative ones included; for example -90 gives
// ((-90 % 360) + 360) % 360 = 270, and 450 gives 90.
int quarterTurn(int degrees) { return ((degrees % 360) + 360) % 360; }

// Turns `point` about `from` by `degrees` (clockwise on screen, y pointing down) and places it
// relative to `to`. Quarter turns are exact so that corners land on whole pixels.
std::array<double, 2> turnAbout(std::array<double, 2> point, double degrees, std::array<double, 2> from,
                                std::array<double, 2> to) {
  double c = 0, s = 0;
  // Normalising first lets the exact cases match turns given as negatives. For example, undoing a
  // 90-degree turn passes -90, which becomes 270 and gives s = -1 with no rounding error.
  const double normalized = std::fmod(std::fmod(degrees, 360) + 360, 360);
  if (normalized == 0) c = 1;
  else if (normalized == 90) s = 1;
  else if (normalized == 180) c = -1;
  else if (normalized == 270) s = -1;
  else {
    // The unnormalised angle is fine here because cos and sin are periodic.
    const double radians = degrees * std::numbers::pi / 180;
    c = std::cos(radians);
    s = std::sin(radians);
  }
  const double x = point[0] - from[0], y = point[1] - from[1];
  // This is the usual rotation matrix, but with y pointing down it turns clockwise on screen. For
  // example, (1, 0) relative to `from` at 90 degrees (c = 0, s = 1) becomes (0, 1), so right turns
  // into down.
  return {to[0] + c * x - s * y, to[1] + s * x + c * y};
}

}  // namespace

std::optional<LineFrame> frameFromEdits(const std::optional<images::ImageEdits>& edits) {
  if (!edits) return std::nullopt;
  // A rotation of 360 reduces to 0, so edits that only turn a full circle produce no frame, and
  // callers store no `frame` for them.
  if (quarterTurn(edits->rotation) == 0 && edits->deskewAngle == 0 && !edits->crop) return std::nullopt;
  return LineFrame{quarterTurn(edits->rotation), edits->deskewAngle, edits->crop};
}

Json frameToJson(const LineFrame& frame) {
  Json json = {{"rotation", frame.rotation}, {"deskewAngle", frame.deskewAngle}};
  if (frame.crop) {
    json["crop"] = {{"x", frame.crop->x}, {"y", frame.crop->y}, {"width", frame.crop->width},
                    {"height", frame.crop->height}};
  }
  return json;
}

LineFrame frameFromRecord(const Json& record) {
  LineFrame frame;
  // A default LineFrame is the identity: no turn, no straightening, no crop.
  if (!record.is_object() || !record.contains("frame") || !record["frame"].is_object()) return frame;
  const Json& json = record["frame"];
  if (json.contains("rotation") && json["rotation"].is_number()) {
    // A stored rotation is rounded and then normalised, so -89.6 becomes -90 and then 270.
    frame.rotation = quarterTurn(static_cast<int>(std::lround(json["rotation"].get<double>())));
  }
  if (json.contains("deskewAngle") && json["deskewAngle"].is_number()) {
    frame.deskewAngle = json["deskewAngle"].get<double>();
  }
  if (json.contains("crop") && json["crop"].is_object()) {
    const Json& crop = json["crop"];
    // Missing or non-numeric crop keys read as 0, so a partial crop object still yields a
    // rectangle.
    const auto number = [&](const char* key) {
      return crop.contains(key) && crop[key].is_number() ? crop[key].get<double>() : 0.0;
    };
    frame.crop = images::CropRect{number("x"), number("y"), number("width"), number("height")};
  }
  return frame;
}

FrameGeometry::FrameGeometry(const LineFrame& frame, int sourceWidth, int sourceHeight)
    : frame_(frame), sourceWidth_(sourceWidth), sourceHeight_(sourceHeight) {
  const bool sideways = frame.rotation == 90 || frame.rotation == 270;
  // At 90 or 270 degrees the width and height swap, so an 800x600 source becomes 600x800.
  const cv::Size rotated = sideways ? cv::Size(sourceHeight, sourceWidth) : cv::Size(sourceWidth, sourceHeight);
  const cv::Size deskewed =
      frame.deskewAngle != 0 ? images::straightenedSize(rotated, frame.deskewAngle) : rotated;
  // The crop is converted to pixels only when the straightened image is non-empty. Otherwise the
  // whole straightened image stands as the crop.
  const cv::Rect crop = frame.crop && deskewed.width > 0 && deskewed.height > 0
                            ? images::cropPixels(deskewed, *frame.crop)
                            : cv::Rect(0, 0, deskewed.width, deskewed.height);
  rotatedWidth_ = rotated.width;
  rotatedHeight_ = rotated.height;
  deskewedWidth_ = deskewed.width;
  deskewedHeight_ = deskewed.height;
  cropX_ = crop.x;
  cropY_ = crop.y;
  cropWidth_ = crop.width;
  cropHeight_ = crop.height;
}

std::array<double, 2> FrameGeometry::toSource(const std::array<double, 2>& fraction) const {
  // Fractions are turned into pixels of the straightened image by scaling into the crop rectangle
  // and adding its offset. For example, with crop x = 100 and width = 400, fraction 0.5 gives 300.
  std::array<double, 2> point{cropX_ + fraction[0] * cropWidth_, cropY_ + fraction[1] * cropHeight_};
  if (frame_.deskewAngle != 0) {
    // Straightening changes the canvas size, so the point is turned back by the negative angle
    // about the straightened image's centre and re-anchored at the rotated image's centre.
    point = turnAbout(point, -frame_.deskewAngle, {deskewedWidth_ / 2, deskewedHeight_ / 2},
                      {rotatedWidth_ / 2, rotatedHeight_ / 2});
  }
  if (frame_.rotation != 0) {
    // The quarter turn is undone in the same way, re-anchoring from the rotated image's centre to
    // the source's centre. This reverses the width and height swap.
    point = turnAbout(point, -frame_.rotation, {rotatedWidth_ / 2, rotatedHeight_ / 2},
                      {sourceWidth_ / 2, sourceHeight_ / 2});
  }
  return point;
}

}  // namespace quillmark::lines
