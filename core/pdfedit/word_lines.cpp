/*
 * Turns OCR words, whose centres and sizes are fractions of the page, into boxes and joined text
 * lines. groupWordsIntoLines walks the words in their given order and compares each only with the
 * word just before it, so a word either extends the last line or starts a new one, and no earlier
 * line is reopened. placementWords passes the same boxes on to line placement.
 */
#include "core/pdfedit/word_lines.hpp"

#include <algorithm>
#include <cmath>

namespace quillmark::pdfedit {
namespace {

constexpr double kSameLineCentres = 0.5;  // of the larger height
constexpr double kSmallestGap = -0.5;     // overlap allowed, of the larger height
constexpr double kLargestGap = 1.5;

lines::Box boxOf(const cleanup::OcrWord& word) {
  return {word.cx - word.w / 2, word.cy - word.h / 2, word.cx + word.w / 2, word.cy + word.h / 2};
}

// Heights and the vertical distance are scaled by the page height, the horizontal gap by the page
// width, so all three compare in points. Example: heights 10 and 12 points allow centres less than
// 6 points apart and a gap from -6 to 18 points.
bool continuesLine(const cleanup::OcrWord& previous, const cleanup::OcrWord& word, images::PageBox page) {
  const double height = std::max(previous.h, word.h) * page.height;
  const double centres = std::fabs(previous.cy - word.cy) * page.height;
  const double gap = ((word.cx - word.w / 2) - (previous.cx + previous.w / 2)) * page.width;
  return centres < kSameLineCentres * height && gap >= kSmallestGap * height && gap <= kLargestGap * height;
}

}  // namespace

std::vector<WordLine> groupWordsIntoLines(const std::vector<cleanup::OcrWord>& words, images::PageBox page) {
  std::vector<WordLine> lines;
  for (size_t i = 0; i < words.size(); ++i) {
    const lines::Box box = boxOf(words[i]);
    if (i > 0 && continuesLine(words[i - 1], words[i], page)) {
      WordLine& line = lines.back();
      line.text += " " + words[i].str;
      line.box = {std::min(line.box[0], box[0]), std::min(line.box[1], box[1]), std::max(line.box[2], box[2]),
                  std::max(line.box[3], box[3])};
    } else {
      lines.push_back({words[i].str, box});
    }
  }
  return lines;
}

std::vector<lines::PageWord> placementWords(const std::vector<cleanup::OcrWord>& words) {
  std::vector<lines::PageWord> placed;
  placed.reserve(words.size());
  for (const cleanup::OcrWord& word : words) placed.push_back({word.str, boxOf(word), std::nullopt});
  return placed;
}

}  // namespace quillmark::pdfedit
