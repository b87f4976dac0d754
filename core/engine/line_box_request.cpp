/*
 * Builds the line-position part of a transcription request and reads its reply. boxFormatFor picks
 * Grid or Pixels per provider and model. The LineBoxRequest methods append linePositionInstruction
 * to the prompt, supply lineSchema for structured output and parse the reply through
 * parseLineReply. That parser flattens each line's text with singleLine and turns its box into
 * fractions with boxFractions. The instruction, schema and parse must use the same BoxFormat,
 * because it decides both the key name and the order of the coordinates.
 */
#include "core/engine/line_box_request.hpp"

#include "core/engine/reply_text.hpp"
#include "core/util/text_helpers.hpp"

#include <array>
#include <cctype>
#include <cmath>

namespace quillmark::engine {
namespace {

using Json = nlohmann::ordered_json;

// The schema and the parser both take the key from here, so they always agree on box_2d for grid
// and box for pixels.
const char* boxKey(BoxFormat format) { return format == BoxFormat::Grid ? "box_2d" : "box"; }

// One line's text with every line break (and the white space around it) made one space.
std::string singleLine(std::string_view text) {
  std::string out;
  bool pendingSpace = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Spaces and tabs before a break are removed, and all white space after it is skipped. For
    // example, "a  \r\n  b" becomes "a b".
    if (c == '\n' || c == '\r') {
      while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
      while (i + 1 < text.size() && std::isspace(static_cast<unsigned char>(text[i + 1]))) ++i;
      // The space is only written before the next kept character, so a break at the end adds
      // nothing; trimSpace then drops any leading or trailing white space.
      pendingSpace = true;
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out += c;
  }
  return std::string(util::trimSpace(out));
}

std::optional<std::array<double, 4>> fourFiniteNumbers(const Json* value) {
  if (!value || !value->is_array() || value->size() != 4) return std::nullopt;
  std::array<double, 4> numbers{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!(*value)[i].is_number()) return std::nullopt;
    numbers[i] = (*value)[i].get<double>();
    // A NaN or infinite value rejects the whole box, not just that number.
    if (!std::isfinite(numbers[i])) return std::nullopt;
  }
  return numbers;
}

// The box as fractions [x0, y0, x1, y1], or none when it is not inside the scale.
std::optional<Json> boxFractions(const Json& item, const LineBoxRequest& request) {
  const auto it = item.find(boxKey(request.format));
  auto raw = fourFiniteNumbers(it == item.end() ? nullptr : &*it);
  if (!raw) return std::nullopt;
  const bool grid = request.format == BoxFormat::Grid;
  const auto& r = *raw;
  // Grid boxes arrive as [ymin, xmin, ymax, xmax] and are reordered into x and y. Grid [100, 200,
  // 300, 400] gives x0=200, y0=100, x1=400, y1=300 and the fractions [0.2, 0.1, 0.4, 0.3].
  const double x0 = grid ? r[1] : r[0], y0 = grid ? r[0] : r[1];
  const double x1 = grid ? r[3] : r[2], y1 = grid ? r[2] : r[3];
  const double scaleWidth = grid ? kGridScale : request.width;
  const double scaleHeight = grid ? kGridScale : request.height;
  // Pixel boxes are checked against request.width and height, so with the default size of 0 every
  // pixel box is dropped. A box must lie within the scale and have positive width and height.
  const bool valid = scaleWidth > 0 && scaleHeight > 0 && x0 >= 0 && y0 >= 0 &&
                     x1 <= scaleWidth && y1 <= scaleHeight && x1 > x0 && y1 > y0;
  if (!valid) return std::nullopt;
  return Json::array({x0 / scaleWidth, y0 / scaleHeight, x1 / scaleWidth, y1 / scaleHeight});
}

const Json* replyList(const Json& parsed) {
  // Accepts both a bare array, as the prompt instruction asks for, and an object holding `lines`,
  // as the schema requires.
  if (parsed.is_array()) return &parsed;
  if (!parsed.is_object()) return nullptr;
  const auto it = parsed.find("lines");
  return it != parsed.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

const char* boxFormatName(BoxFormat format) { return format == BoxFormat::Grid ? "grid" : "pixels"; }

// Any provider or model not matched below gets no format, so no line positions are asked of it.
std::optional<BoxFormat> boxFormatFor(std::string_view providerId, std::string_view model) {
  if (providerId == "google" && model.starts_with("gemini-")) return BoxFormat::Grid;
  if (providerId == "openrouter") {
    if (model.starts_with("google/gemini-") || model == "openai/gpt-6.1-sol") return BoxFormat::Grid;
    if (model == "openai/gpt-6.1-terra") return BoxFormat::Pixels;
  }
  if (providerId == "openai") {
    if (model == "gpt-6.1-sol") return BoxFormat::Grid;
    if (model == "gpt-6.1-terra") return BoxFormat::Pixels;
  }
  return std::nullopt;
}

std::string linePositionInstruction(const LineBoxRequest& request) {
  std::string text =
      "\n\nAlso give the position of every line of text. Instead of beginning with "
      "\"Transcription:\", reply with JSON only, no other text: an array with one object per "
      "line of text in reading order, each ";
  if (request.format == BoxFormat::Grid) {
    return text + "{\"box_2d\": [ymin, xmin, ymax, xmax], \"text\": \"the line exactly as "
                  "written\"}, with box_2d normalized to 0-1000.";
  }
  return text + "{\"box\": [x0, y0, x1, y1], \"text\": \"the line exactly as written\"}, with "
                "the box in pixels of this image, which is " +
         std::to_string(request.width) + " pixels wide and " + std::to_string(request.height) +
         " pixels high: x from the left edge, y from the top edge.";
}

Json lineSchema(BoxFormat format) {
  const char* key = boxKey(format);
  Json line = {{"type", "object"},
               {"properties",
                {{key, {{"type", "array"}, {"items", {{"type", "integer"}}}}},
                 {"text", {{"type", "string"}}}}},
               {"required", Json::array({key, "text"})},
               {"additionalProperties", false}};
  return {{"type", "object"},
          {"properties", {{"lines", {{"type", "array"}, {"items", std::move(line)}}}}},
          {"required", Json::array({"lines"})},
          {"additionalProperties", false}};
}

std::optional<LinePositionRequest::Parsed> parseLineReply(std::string_view reply,
                                                          const LineBoxRequest& request) {
  // Parsing with exceptions turned off: invalid JSON gives a discarded value instead of throwing.
  const Json parsed = Json::parse(stripFences(reply), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  const Json* list = replyList(parsed);
  if (!list) return std::nullopt;
  LinePositionRequest::Parsed result{"", Json::array()};
  for (const Json& item : *list) {
    // An item that is not an object, has no string `text`, or whose text is empty after singleLine
    // is skipped without failing the rest of the reply.
    if (!item.is_object() || !item.contains("text") || !item["text"].is_string()) continue;
    std::string text = singleLine(item["text"].get<std::string>());
    if (text.empty()) continue;
    Json line = {{"text", text}};
    // A bad box costs only the box: the line is still kept, just without a `box` member.
    if (auto box = boxFractions(item, request)) line["box"] = std::move(*box);
    // Line texts are joined with newlines, so result.text reads as a plain transcription.
    if (!result.lines.empty()) result.text += '\n';
    result.text += text;
    result.lines.push_back(std::move(line));
  }
  // Valid JSON in which no line survived still gives nothing.
  if (result.lines.empty()) return std::nullopt;
  return result;
}

std::string LineBoxRequest::promptWithInstruction(std::string_view prompt) const {
  return std::string(prompt) + linePositionInstruction(*this);
}

nlohmann::ordered_json LineBoxRequest::schema() const { return lineSchema(format); }

std::optional<LinePositionRequest::Parsed> LineBoxRequest::parse(std::string_view reply) const {
  return parseLineReply(reply, *this);
}

}  // namespace quillmark::engine
