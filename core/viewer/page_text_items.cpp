/*
 * Turns the extraction's per-glyph boxes into word items, and maps a search match back onto those
 * items as highlight rectangles. pageTextItems walks the glyphs in order with a Utf16Cursor,
 * growing an open item while the offsets stay contiguous and closing it at a space or a gap.
 * closed then turns the item's byte range and top-down box into a TextItem with a bottom-up
 * baseline. matchBoxes works from the items alone, counting in UTF-16 units.
 */
#include "core/viewer/page_text_items.hpp"

#include <algorithm>
#include <optional>

namespace quillmark::viewer {
namespace {

// Walks the UTF-8 page text in step with its UTF-16 offsets.
class Utf16Cursor {
public:
  // Keeps a reference to the text, so the text must outlive the cursor.
  explicit Utf16Cursor(const std::string& text) : text_(text) {}

  // Moves to `offset` (never backwards) and returns the byte index there.
  std::size_t byteAt(std::uint32_t offset) {
    while (units_ < offset && byte_ < text_.size()) step();
    // The cursor only moves forward, so glyph offsets must come in non-decreasing order; past the
    // end of the text it returns text_.size().
    return byte_;
  }
  // The bytes and UTF-16 length of the character at the cursor.
  std::pair<std::size_t, std::uint32_t> charHere() const {
    const auto lead = static_cast<unsigned char>(text_[byte_]);
    // The lead byte gives the UTF-8 sequence length; only a four-byte sequence takes two UTF-16
    // units, a surrogate pair.
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return {bytes, bytes == 4 ? 2U : 1U};
  }

private:
  void step() {
    const auto [bytes, units] = charHere();
    byte_ += bytes;
    units_ += units;
  }
  const std::string& text_;
  std::size_t byte_ = 0;
  std::uint32_t units_ = 0;
};

struct OpenItem {
  TextItem item;
  std::size_t firstByte = 0;
  std::size_t endByte = 0;
  library::TextBox box;
};

TextItem closed(const std::string& text, OpenItem open, double pageHeight) {
  TextItem item = std::move(open.item);
  item.str = text.substr(open.firstByte, open.endByte - open.firstByte);
  item.x = open.box.x0;
  item.w = open.box.x1 - open.box.x0;
  item.h = open.box.y1 - open.box.y0;
  // Layout boxes count from the top; the baseline is taken 80% down the box and flipped to count
  // from the bottom. Example: y0 100, y1 110 on a 792 point page gives h 10 and y 792 - 108 = 684.
  item.y = pageHeight - (open.box.y0 + kBaselineShare * item.h);
  return item;
}

}  // namespace

std::vector<TextItem> pageTextItems(const std::string& text, const library::PageLayout& layout, double pageHeight) {
  std::vector<TextItem> items;
  Utf16Cursor cursor(text);
  std::optional<OpenItem> open;
  const auto close = [&] {
    if (open) items.push_back(closed(text, std::move(*open), pageHeight));
    open.reset();
  };
  for (const library::CharBox& glyph : layout.chars) {
    const std::size_t byte = cursor.byteAt(glyph.offset);
    // A glyph whose offset lies at or past the end of the text ends the walk; later glyphs are not
    // read.
    if (byte >= text.size()) break;
    const auto [bytes, units] = cursor.charHere();
    // A space closes the current word and never becomes part of an item.
    if (text[byte] == ' ') {
      close();
      continue;
    }
    // A gap in offsets, such as a character the layout did not draw, also starts a new item.
    if (open && open->item.offset + open->item.length != glyph.offset) close();
    if (!open) {
      // The new item starts with the glyph's own box, which the min and max below only widen.
      open = OpenItem{TextItem{{}, glyph.offset, 0, 0, 0, 0, 0}, byte, byte, glyph.box};
    }
    open->item.length += units;
    open->endByte = byte + bytes;
    open->box.x0 = std::min(open->box.x0, glyph.box.x0);
    open->box.y0 = std::min(open->box.y0, glyph.box.y0);
    open->box.x1 = std::max(open->box.x1, glyph.box.x1);
    open->box.y1 = std::max(open->box.y1, glyph.box.y1);
  }
  close();
  return items;
}

std::vector<HighlightBox> matchBoxes(const std::vector<TextItem>& items, std::uint32_t start, std::uint32_t length) {
  std::vector<HighlightBox> boxes;
  const std::uint32_t end = start + length;
  for (const TextItem& item : items) {
    const std::uint32_t itemEnd = item.offset + item.length;
    if (itemEnd <= start || item.offset >= end) continue;
    if (item.length == 0 || item.w <= 0) {
      boxes.push_back({item.x, item.y, item.w, item.h});
      continue;
    }
    // Characters are taken as equally wide. Example: an item at x 10, w 40, length 4, matched on
    // its units 1 to 3, gives share 10, a box at x 20 and w 20.
    const double share = item.w / item.length;
    const std::uint32_t first = std::max(start, item.offset) - item.offset;
    const std::uint32_t last = std::min(end, itemEnd) - item.offset;
    boxes.push_back({item.x + first * share, item.y, std::max(share, (last - first) * share), item.h});
  }
  return boxes;
}

}  // namespace quillmark::viewer
