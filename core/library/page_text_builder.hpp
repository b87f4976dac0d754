#pragma once
// Assembles one page's text from its text items in drawing order, with the layout when asked:
// the rule of pdf_text_reader.hpp, apart from any PDF library.

#include "core/library/page_layout.hpp"

#include <string>

namespace quillmark::library {

// Where an item sits: its baseline, its horizontal extent and its font size, in points.
// `horizontal` is false for vertical or rotated text, which never shares a line with another item.
struct ItemGeometry {
  float baseline = 0;
  float x0 = 0;
  float x1 = 0;
  float size = 0;
  bool horizontal = true;
};

class PageTextBuilder {
public:
  explicit PageTextBuilder(bool withLayout) : withLayout_(withLayout) {}

  // Starts the next item. The previous one then ends its visual line unless this one continues
  // it: a baseline within half a font size and a start no further left than the previous end.
  void beginItem(const ItemGeometry& geometry);
  // A character of the current item. Code points that are not text become U+FFFD; tabs and
  // line breaks inside an item become spaces.
  void addChar(char32_t codePoint, const TextBox& box);

  // Ends the last item (which ends its line) and hands over the text and layout.
  std::string finishText();
  PageLayout takeLayout() { return std::move(layout_); }

private:
  void endItem(bool endsLine);
  void appendCodePoint(char32_t codePoint);

  bool withLayout_;
  std::string text_;
  PageLayout layout_;
  std::uint32_t utf16Length_ = 0;
  bool inItem_ = false;
  bool itemEmpty_ = true;
  ItemGeometry current_;
  bool lineOpen_ = false;
  LineBox line_;
};

// The code point as it is stored: U+FFFD for controls (other than tab and line breaks, which
// become a space), surrogates and values outside Unicode.
char32_t storedCodePoint(char32_t codePoint);

}  // namespace quillmark::library
