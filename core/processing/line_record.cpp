/*
 * Builds the positions record saved with a page: the model's line boxes, plus the rotation, deskew
 * angle and crop of the page's edits when those edits move its pixels.
 */
#include "core/processing/line_record.hpp"

namespace quillmark::processing {
namespace {

std::optional<nlohmann::ordered_json> frameOf(const std::optional<images::ImageEdits>& edits) {
  // Edits that neither turn, straighten nor crop give no frame, whatever else they change.
  if (!edits || (edits->rotation == 0 && edits->deskewAngle == 0 && !edits->crop)) return std::nullopt;
  const nlohmann::ordered_json all = images::editsToJson(*edits);
  nlohmann::ordered_json frame = {{"rotation", all["rotation"]}, {"deskewAngle", all["deskewAngle"]}};
  if (all.contains("crop")) frame["crop"] = all["crop"];
  return frame;
}

}  // namespace

std::optional<nlohmann::ordered_json> modelLineRecord(const std::optional<nlohmann::ordered_json>& lines,
                                                      const std::optional<images::ImageEdits>& edits) {
  // A missing, non-array or empty line list gives no record, so a frame is never saved on its own.
  if (!lines || !lines->is_array() || lines->empty()) return std::nullopt;
  nlohmann::ordered_json record = {{"source", "gemini"}};
  if (const auto frame = frameOf(edits)) record["frame"] = *frame;
  record["lines"] = *lines;
  return record;
}

}  // namespace quillmark::processing
