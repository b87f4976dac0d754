#pragma once
// A page's OCR words grouped into text lines, for pages whose lines no clean-up gives.

#include "core/cleanup/ocr_word.hpp"
#include "core/lines/line_placement.hpp"
#include "core/images/pdf_document.hpp"

#include <string>
#include <vector>

namespace quillmark::pdfedit {

struct WordLine {
  std::string text;   // its words joined by spaces
  lines::Box box{};  // the union of its words, as fractions of the page
};

// Words in drawing order. A word joins the previous word's line when their vertical centres
// differ by less than half the larger of their heights and the gap from the previous word is
// between -0.5 and 1.5 times that height (measured in points on `page`).
std::vector<WordLine> groupWordsIntoLines(const std::vector<cleanup::OcrWord>& words, images::PageBox page);

// The words as the line placement reads them.
std::vector<lines::PageWord> placementWords(const std::vector<cleanup::OcrWord>& words);

}  // namespace quillmark::pdfedit
