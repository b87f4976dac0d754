#pragma once
// Line boxes on the image the user sees: mapping stored boxes (relative to the prepared image
// that was sent) back through the crop, straightening and quarter turn onto the source image,
// and setting a box drawn by hand, which is stored relative to the source image itself.

#include "core/lines/line_placement.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::lines {

using Point = std::array<double, 2>;  // x, y in source-image pixels

struct MappedLine {
  std::string text;
  std::optional<std::array<Point, 4>> points;  // left-top, right-top, right-bottom, left-bottom
  std::optional<std::string> source;           // with the points: the entry's, else the record's
};

// One entry per non-empty line of `text`, with points when the line aligns with a record entry
// that has a box. `record` is a line-box record (null: none).
std::vector<MappedLine> mapLinesToImage(std::string_view text, const nlohmann::ordered_json& record,
                                        int sourceWidth, int sourceHeight);

// {text, points?: [[x, y] x 4], source?} per line.
nlohmann::ordered_json mappedLinesToJson(const std::vector<MappedLine>& lines);

// The record rebuilt in text order with line `lineIndex` (among the non-empty lines of
// `text`) given `box` (fractions of the source image) and source "hand". Other lines keep
// their entries with their current text; lines without an entry are left out; entries no
// line matches stay where they were. `source` and `frame` are kept (a page without a record
// gets source "hand"). Throws util::Error (Invalid) for a line index past the text's lines.
nlohmann::ordered_json setHandBox(std::string_view text, const nlohmann::ordered_json& record,
                                  std::size_t lineIndex, const Box& box);

}  // namespace quillmark::lines
