#pragma once
// The `positions` a page record is saved with: the line boxes the model returned, with the
// frame of the page's edits, so the editor can map them back onto the source image.

#include "core/images/image_edits.hpp"

#include <nlohmann/json.hpp>

#include <optional>

namespace quillmark::processing {

// {source: "gemini", frame?, lines} when `lines` holds at least one line; the frame (rotation,
// deskewAngle, crop) only when the edits turn, straighten or crop the page.
std::optional<nlohmann::ordered_json> modelLineRecord(const std::optional<nlohmann::ordered_json>& lines,
                                                      const std::optional<images::ImageEdits>& edits);

}  // namespace quillmark::processing
