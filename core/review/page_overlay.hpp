#pragma once
// Line boxes over whichever picture of a page the editor shows. The full source image is the
// picture the boxes are stored for: hand-drawn boxes are fractions of it, the others go back
// through the record's frame (the quarter turn, straightening and crop of the image that was
// sent). Without the source folder the editor shows the page's thumbnail instead, which is a
// picture of the image that was sent: there the model's and the recognised boxes sit as they
// are, and hand-drawn boxes go forward through the same frame. A box drawn on either picture
// comes back as fractions of the source image, so it lands where it was drawn whichever picture
// shows it next.

#include "core/lines/line_mapping.hpp"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace quillmark::review {

enum class ShownPicture { Source, Sent };

// One entry per non-empty line of `text`, with corner points in pixels of the shown picture
// (`width` x `height`) for lines whose record entry has a box. `record` null: no boxes.
std::vector<lines::MappedLine> overlayLines(std::string_view text, const nlohmann::ordered_json& record,
                                             ShownPicture picture, int width, int height);

// A box drawn on the shown picture (fractions of it) as fractions of the source image, the
// form setHandBox stores: on the sent picture, the bounding box of its corners taken back
// through the record's frame, kept within the image.
lines::Box handBoxOnSource(const nlohmann::ordered_json& record, ShownPicture picture, const lines::Box& drawn,
                            int width, int height);

// "source" or "sent"; anything else throws util::Error (Invalid).
ShownPicture shownPictureFrom(std::string_view name);

}  // namespace quillmark::review
