#pragma once
// From recognised words to numbered lines. Each tile's engine lines become fragments; a line
// that crosses a tile border comes back as pieces in two tiles, so fragments that continue one
// another are chained (best-fitting pairs first) and numbered in reading order, the pieces of
// one visual line getting consecutive numbers.

#include <array>
#include <string>
#include <vector>

namespace quillmark::platform {

// Left, top, right, bottom in image pixels.
struct OcrBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct OcrWord {
  std::string text;
  OcrBox box;
};

// One engine line's words that were kept by one tile, with that tile's grid position.
struct OcrFragment {
  std::vector<OcrWord> words;  // never empty
  int column = 0;
  int row = 0;
};

// A word as the page receives it: the box as fractions of the image's width and height.
struct WordRecord {
  std::string text;
  std::array<double, 4> box{};
  int line = 0;
};

// `fragments` in tile order (row by row, left to right), engine line order inside a tile;
// `cellWidth` is the grid's column width in pixels.
std::vector<WordRecord> numberOcrLines(const std::vector<OcrFragment>& fragments,
                                       double cellWidth, int imageWidth, int imageHeight);

}  // namespace quillmark::platform
