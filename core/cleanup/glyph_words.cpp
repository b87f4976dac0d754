#include "core/cleanup/glyph_words.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

namespace quillmark::cleanup {
namespace {

// How far, in font heights, the next glyph may start from where the previous one ended and
// still belong to the same word. Letters follow their advance exactly (kerning moves them by a
// few hundredths); the narrowest word space of a justified line is about a fifth of the
// height, and an OCR layer that places each word on its own leaves at least that.
constexpr double kLetterGap = 0.15;
// Kerning and overprinted accents may pull a glyph back by this much.
constexpr double kLetterOverlap = 0.35;
// Off the baseline by more than this, a glyph is on another line.
constexpr double kBaselineDrift = 0.25;

double length(Vector2 v) { return std::hypot(v.x, v.y); }

std::string toUtf8(const std::u32string& text) {
  std::string out;
  for (const char32_t c : text) {
    char bytes[U8_MAX_LENGTH];
    int32_t size = 0;
    U8_APPEND_UNSAFE(bytes, size, static_cast<UChar32>(c));
    out.append(bytes, static_cast<size_t>(size));
  }
  return out;
}

bool isSpace(char32_t c) { return c <= U' ' || u_isUWhiteSpace(static_cast<UChar32>(c)); }

}  // namespace

bool WordAssembler::continuesWord(const PlacedGlyph& glyph) const {
  if (!hasLast_ || word_.text.empty()) return false;
  if (!glyph.hasShape) return true;  // the rest of a ligature
  const double em = std::max(length(last_.up), length(glyph.up));
  const double advance = length(last_.advance);
  if (em <= 0) return false;
  // Along the previous glyph's baseline; a zero advance (a combining mark) keeps its origin.
  const Vector2 direction = advance > 0 ? Vector2{last_.advance.x / advance, last_.advance.y / advance}
                                        : Vector2{1, 0};
  const Vector2 end{last_.origin.x + last_.advance.x, last_.origin.y + last_.advance.y};
  const Vector2 delta{glyph.origin.x - end.x, glyph.origin.y - end.y};
  const double along = delta.x * direction.x + delta.y * direction.y;
  const double across = std::abs(delta.x * direction.y - delta.y * direction.x);
  return across <= kBaselineDrift * em && along >= -kLetterOverlap * em && along <= kLetterGap * em;
}

void WordAssembler::extendBox(const PlacedGlyph& glyph) {
  const Vector2 corners[] = {
      glyph.origin,
      {glyph.origin.x + glyph.advance.x, glyph.origin.y + glyph.advance.y},
      {glyph.origin.x + glyph.up.x, glyph.origin.y + glyph.up.y},
      {glyph.origin.x + glyph.advance.x + glyph.up.x, glyph.origin.y + glyph.advance.y + glyph.up.y}};
  for (const Vector2& corner : corners) {
    if (!word_.hasBox) {
      word_.x0 = word_.x1 = corner.x;
      word_.y0 = word_.y1 = corner.y;
      word_.hasBox = true;
    }
    word_.x0 = std::min(word_.x0, corner.x);
    word_.x1 = std::max(word_.x1, corner.x);
    word_.y0 = std::min(word_.y0, corner.y);
    word_.y1 = std::max(word_.y1, corner.y);
  }
}

void WordAssembler::endWord() {
  if (!word_.text.empty() && word_.hasBox) words_.push_back(word_);
  word_ = {};
}

void WordAssembler::add(const PlacedGlyph& glyph) {
  if (glyph.character != 0 && isSpace(glyph.character)) {
    endWord();
    hasLast_ = false;
    return;
  }
  if (!continuesWord(glyph)) endWord();
  if (glyph.character != 0) word_.text.push_back(glyph.character);
  if (glyph.hasShape) {
    extendBox(glyph);
    last_ = glyph;
    hasLast_ = true;
  }
}

std::vector<OcrWord> WordAssembler::finish(const images::PageBox& page) {
  endWord();
  std::vector<OcrWord> words;
  if (page.width <= 0 || page.height <= 0) return words;
  words.reserve(words_.size());
  for (const PendingWord& word : words_) {
    words.push_back({toUtf8(word.text), (word.x0 + word.x1) / 2 / page.width,
                     (word.y0 + word.y1) / 2 / page.height, (word.x1 - word.x0) / page.width,
                     (word.y1 - word.y0) / page.height});
  }
  words_.clear();
  return words;
}

}  // namespace quillmark::cleanup
