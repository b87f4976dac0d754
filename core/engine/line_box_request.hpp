#pragma once
// Asking a model where each line of text is: which box format a model can give, the
// instruction added to the prompt, the schema its structured reply must follow, and reading
// that reply back into line entries with boxes as fractions of the image.

#include "core/engine/provider_client.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::engine {

// Grid: [ymin, xmin, ymax, xmax] normalised to 0-1000. Pixels: [x0, y0, x1, y1] in pixels of
// the image sent.
enum class BoxFormat { Grid, Pixels };

inline constexpr double kGridScale = 1000;

// "grid" or "pixels".
const char* boxFormatName(BoxFormat format);

// The format a model can return boxes in, or none when it is not asked for positions at all.
std::optional<BoxFormat> boxFormatFor(std::string_view providerId, std::string_view model);

// What is asked for: the format and, for pixels, the size of the image sent.
struct LineBoxRequest final : LinePositionRequest {
  BoxFormat format = BoxFormat::Grid;
  int width = 0;
  int height = 0;

  LineBoxRequest(BoxFormat format, int width = 0, int height = 0)
      : format(format), width(width), height(height) {}

  std::string promptWithInstruction(std::string_view prompt) const override;
  nlohmann::ordered_json schema() const override;
  std::optional<Parsed> parse(std::string_view reply) const override;
};

// Two line breaks, then the instruction for the request's format.
std::string linePositionInstruction(const LineBoxRequest& request);

// An object with the one required property `lines`: objects of exactly `box_2d` (grid) or
// `box` (pixels) as integers, and `text`. No other properties anywhere, as strict structured
// output requires.
nlohmann::ordered_json lineSchema(BoxFormat format);

// The reply as an array of lines or an object holding `lines`, code fences allowed. Lines are
// [{"text", "box"?}] with the box as [x0, y0, x1, y1] fractions; a box that is not four finite
// numbers inside the image with positive extent is dropped and its line kept. Nothing when the
// reply is not JSON, holds no list, or no line with text.
std::optional<LinePositionRequest::Parsed> parseLineReply(std::string_view reply,
                                                          const LineBoxRequest& request);

}  // namespace quillmark::engine
