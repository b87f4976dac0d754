#pragma once
// The frame of a line-box record: the quarter turn, straightening and crop that made the
// prepared image its boxes refer to, and mapping a point of that image back onto the source.

#include "core/images/image_edits.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

namespace quillmark::lines {

struct LineFrame {
  int rotation = 0;        // 0, 90, 180 or 270, clockwise
  double deskewAngle = 0;  // degrees, clockwise positive
  std::optional<images::CropRect> crop;
};

// The frame of the edits when they turn, straighten or crop the image; else none.
std::optional<LineFrame> frameFromEdits(const std::optional<images::ImageEdits>& edits);

// {"rotation", "deskewAngle", "crop"?: {"x", "y", "width", "height"}}.
nlohmann::ordered_json frameToJson(const LineFrame& frame);

// The record's `frame`; an absent or unreadable frame is the identity.
LineFrame frameFromRecord(const nlohmann::ordered_json& record);

class FrameGeometry {
public:
  FrameGeometry(const LineFrame& frame, int sourceWidth, int sourceHeight);

  // A point given as fractions of the prepared image, in source-image pixels.
  std::array<double, 2> toSource(const std::array<double, 2>& fraction) const;

private:
  LineFrame frame_;
  double sourceWidth_, sourceHeight_;
  double rotatedWidth_, rotatedHeight_;
  double deskewedWidth_, deskewedHeight_;
  double cropX_, cropY_, cropWidth_, cropHeight_;
};

}  // namespace quillmark::lines
