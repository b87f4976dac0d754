#pragma once
// Where the characters of an extracted page's text sit on the page. Offsets are UTF-16 code
// units into the page's text, the offsets search results carry, so a hit found in the cached
// text can be drawn over the very glyphs it came from. Boxes are in PDF points from the
// page's top-left corner at scale 1 (the page is `viewportWidth` x `viewportHeight`).

#include <cstdint>
#include <vector>

namespace quillmark::library {

struct TextBox {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
};

// One character of the text as drawn: the offset of its first code unit and its box. The
// spaces and line breaks the extraction puts between items have no entry.
struct CharBox {
  std::uint32_t offset = 0;
  TextBox box;
};

// One visual line: [start, end) in code units, without its line break, and its box.
struct LineBox {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  TextBox box;
};

struct PageLayout {
  std::vector<LineBox> lines;
  std::vector<CharBox> chars;
};

}  // namespace quillmark::library
