#pragma once
// One word of a page's OCR text layer with its box, as fractions of the page's displayed width
// and height. Page splitting assigns these words to the parts of a page.

#include <string>

namespace quillmark::cleanup {

struct OcrWord {
  std::string str;  // UTF-8, no white space
  double cx = 0;    // centre
  double cy = 0;
  double w = 0;
  double h = 0;
};

}  // namespace quillmark::cleanup
