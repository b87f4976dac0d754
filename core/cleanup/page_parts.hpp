#pragma once
// The parts a newspaper page is cut into for clean-up: each region of the page that holds OCR
// words, in reading order, with its rectangle and its share of the words as text.

#include "core/cleanup/grey_image.hpp"
#include "core/cleanup/ocr_word.hpp"
#include "core/images/pdf_document.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillmark::cleanup {

constexpr double kMaxWordsOutsideGrid = 0.1;  // of all characters
constexpr double kPartPadding = 0.004;        // of the width, each side
constexpr double kSameLine = 0.6;             // of the larger word height, between centres
constexpr int kSmallPartWords = 3;            // words of two letters or more, fewer: small

struct PagePart {
  images::PageArea rect;    // fractions of the page
  std::string ocrText;
  bool small = false;       // little text: an empty clean-up of it is accepted
  std::string imageBase64;  // once rendered: the part as JPEG, no data-URL prefix
};

// The parts of the page in reading order, or nothing when the page should be sent whole: no
// regular column grid, no OCR text, or more than a tenth of the text outside the grid.
std::optional<std::vector<PagePart>> planPageParts(const GreyImage& grey, const std::vector<OcrWord>& words);

// Words grouped into lines from top to bottom, each line read left to right.
std::string wordsAsText(std::vector<const OcrWord*> words);

// Fewer than three words of at least two letters.
bool isSmallPart(const std::vector<const OcrWord*>& words);

}  // namespace quillmark::cleanup
