/*
 * Maps stored line boxes onto source-image pixels for display, and rewrites a record when the user
 * draws a line's box by hand. Both public functions split the text into trimmed non-empty lines
 * and align them with the record's entries, so entries follow their lines through edits.
 * mapLinesToImage turns each matched box into four corners. Model and recognition boxes go through
 * FrameGeometry; hand boxes are plain fractions of the source. setHandBox rebuilds the lines array
 * in text order. The JSON readers return nothing, or an empty array, for malformed input rather
 * than throwing.
 */
#include "core/lines/line_mapping.hpp"

#include "core/lines/line_alignment.hpp"
#include "core/lines/line_frame.hpp"
#include "core/util/error.hpp"

namespace quillmark::lines {
namespace {

using Json = nlohmann::ordered_json;

// Accepts only an array of exactly four numbers. Three numbers, or a string among the four, yields
// no box, so the line is shown without points.
std::optional<Box> boxOf(const Json& entry) {
  const auto box = entry.find("box");
  if (box == entry.end() || !box->is_array() || box->size() != 4) return std::nullopt;
  Box out{};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!(*box)[i].is_number()) return std::nullopt;
    out[i] = (*box)[i].get<double>();
  }
  return out;
}

std::optional<std::string> stringField(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

// The static empty array lets a reference be returned even for a null or malformed record.
const Json& recordLines(const Json& record) {
  static const Json none = Json::array();
  if (!record.is_object()) return none;
  const auto lines = record.find("lines");
  return lines != record.end() && lines->is_array() ? *lines : none;
}

// The corners run clockwise from left-top, the order MappedLine documents.
std::array<Point, 4> cornersOf(const Box& box) {
  return {Point{box[0], box[1]}, Point{box[2], box[1]}, Point{box[2], box[3]}, Point{box[0], box[3]}};
}

}  // namespace

std::vector<MappedLine> mapLinesToImage(std::string_view text, const Json& record, int sourceWidth,
                                        int sourceHeight) {
  const std::vector<std::string> lines = nonEmptyLines(text);
  const Json& entries = recordLines(record);
  std::vector<MappedLine> mapped;
  // Every line gets an entry before any matching, so the result has one entry per non-empty line
  // even when there are no record entries.
  for (const auto& line : lines) mapped.push_back({line, std::nullopt, std::nullopt});
  if (entries.empty()) return mapped;
  const FrameGeometry frame(frameFromRecord(record), sourceWidth, sourceHeight);
  const auto matches = alignLinesWithRecord(lines, entries);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!matches[i]) continue;
    const Json& entry = entries[*matches[i]];
    const auto box = boxOf(entry);
    if (!box) continue;
    const auto source = stringField(entry, "source");
    std::array<Point, 4> points = cornersOf(*box);
    for (Point& point : points) {
      // Hand boxes are fractions of the source itself, so they are only scaled; (0.25, 0.5) on
      // 800x600 becomes (200, 300). An entry without a string source compares unequal to "hand"
      // and goes through the frame.
      point = source == "hand" ? Point{point[0] * sourceWidth, point[1] * sourceHeight}
                               : frame.toSource(point);
    }
    mapped[i].points = points;
    // The entry's own source wins; otherwise the record's is used, and that too may be absent.
    mapped[i].source = source ? source : stringField(record, "source");
  }
  return mapped;
}

Json mappedLinesToJson(const std::vector<MappedLine>& lines) {
  Json out = Json::array();
  for (const auto& line : lines) {
    Json entry = {{"text", line.text}};
    if (line.points) {
      entry["points"] = Json::array();
      for (const Point& point : *line.points) entry["points"].push_back({point[0], point[1]});
    }
    if (line.source) entry["source"] = *line.source;
    out.push_back(std::move(entry));
  }
  return out;
}

Json setHandBox(std::string_view text, const Json& record, std::size_t lineIndex, const Box& box) {
  const std::vector<std::string> lines = nonEmptyLines(text);
  if (lineIndex >= lines.size()) {
    throw util::Error(util::ErrorKind::Invalid, "There is no line " + std::to_string(lineIndex + 1) + " on this page");
  }
  const Json& entries = recordLines(record);
  const auto matches = alignLinesWithRecord(lines, entries);
  Json rebuilt = Json::array();
  std::size_t nextEntry = 0;  // entries before it are copied or replaced
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (matches[i]) {
      for (; nextEntry < *matches[i]; ++nextEntry) rebuilt.push_back(entries[nextEntry]);
      // Skipping past the matched entry keeps it from being copied again. This also drops the
      // target line's old entry, which is replaced below.
      nextEntry = *matches[i] + 1;
    }
    if (i == lineIndex) {
      // The target line is written at its text position whether or not it had an entry.
      rebuilt.push_back({{"text", lines[i]}, {"box", box}, {"source", "hand"}});
    } else if (matches[i]) {
      Json entry = entries[*matches[i]];
      entry["text"] = lines[i];
      rebuilt.push_back(std::move(entry));
    }
  }
  // Entries after the last matched one keep their place at the end.
  for (; nextEntry < entries.size(); ++nextEntry) rebuilt.push_back(entries[nextEntry]);
  Json out = {{"source", stringField(record, "source").value_or("hand")}};
  // The frame is copied unchanged, because the non-hand entries kept here are still mapped through
  // it.
  if (record.is_object() && record.contains("frame")) out["frame"] = record["frame"];
  out["lines"] = std::move(rebuilt);
  return out;
}

}  // namespace quillmark::lines
