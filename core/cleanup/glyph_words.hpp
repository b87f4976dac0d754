#pragma once
// Glyphs of a text layer merged into words. A PDF's text is a stream of positioned glyphs;
// OCR layers often place every word on its own, with or without a space character between
// them, so a word ends at white space and also where the next glyph does not follow on from
// the previous one on the same line.

#include "core/cleanup/ocr_word.hpp"
#include "core/images/pdf_document.hpp"

#include <vector>

namespace quillmark::cleanup {

struct Vector2 {
  double x = 0;
  double y = 0;
};

// One glyph in displayed points: its origin on the baseline, its advance along the baseline
// and one font height upwards from the origin.
struct PlacedGlyph {
  Vector2 origin;
  Vector2 advance;
  Vector2 up;
  char32_t character = 0;  // 0: a glyph without a character of its own (part of a ligature)
  bool hasShape = true;    // false: a character without a glyph of its own (the rest of a ligature)
};

class WordAssembler {
public:
  // Glyphs in the order the page draws them.
  void add(const PlacedGlyph& glyph);
  // The words as fractions of `page`; a page of no size gives no words.
  std::vector<OcrWord> finish(const images::PageBox& page);

private:
  bool continuesWord(const PlacedGlyph& glyph) const;
  void extendBox(const PlacedGlyph& glyph);
  void endWord();

  struct PendingWord {
    std::u32string text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool hasBox = false;
  };
  PendingWord word_;
  PlacedGlyph last_;
  bool hasLast_ = false;
  std::vector<PendingWord> words_;
};

}  // namespace quillmark::cleanup
