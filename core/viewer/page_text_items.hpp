#pragma once
// The positioned text of a viewer page and the boxes a search match covers on it. The items
// come from the library's one extraction (library::PdfTextReader), so an item's offset is an
// offset into the very page text the index and the search results count in.

#include "core/library/page_layout.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace quillmark::viewer {

// A word of the page as drawn: `offset` and `length` in UTF-16 code units of the page text;
// `x`, `y` the baseline origin in points from the page's bottom left, `w`, `h` its extent.
// The extraction gives glyph boxes, not baselines: the baseline is taken 80% down the box,
// where it sits in the usual font box (ascent 0.8, descent 0.2).
struct TextItem {
  std::string str;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// A rectangle in the same page points as TextItem.
struct HighlightBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

inline constexpr double kBaselineShare = 0.8;

// The page's words: runs of drawn characters with contiguous offsets, split at spaces.
// `pageHeight` is the page's height in points (the layout's boxes count from the top).
std::vector<TextItem> pageTextItems(const std::string& text, const library::PageLayout& layout, double pageHeight);

// The boxes of the match [start, start + length): each item overlapping it cut to the
// overlapping characters, its width spread evenly over its characters (at least one
// character's share); an item without width or length is kept whole.
std::vector<HighlightBox> matchBoxes(const std::vector<TextItem>& items, std::uint32_t start, std::uint32_t length);

}  // namespace quillmark::viewer
