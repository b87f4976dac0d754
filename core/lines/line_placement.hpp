#pragma once
// Placing transcribed lines on the words the computer's text recognition found (or on a PDF's
// own OCR words): each line is looked for in the page's recognised characters near where the
// previous line ended, and gets the bounding box of the words it matched. Pure; thread-safe.

#include "core/platform/ocr_lines.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::lines {

using Box = std::array<double, 4>;  // left, top, right, bottom as fractions of the image

struct PageWord {
  std::string text;
  Box box{};
  std::optional<int> line;  // the recognizer's line number; words of one line share it
};

std::vector<PageWord> pageWordsFrom(const std::vector<platform::WordRecord>& records);

struct LinePlacement {
  std::string text;
  std::optional<Box> box;
  std::optional<double> score;  // only for a line placed whole on one row
  std::size_t of = 0;           // index of the text line
};

inline constexpr double kDefaultMinimumSimilarity = 0.5;
inline constexpr double kShortLineMinimum = 0.75;  // lines of fewer than 15 characters
inline constexpr std::size_t kShortLineLength = 15;
inline constexpr double kLongLineMinimum = 0.7;  // lines of more than 120 characters
inline constexpr std::size_t kLongLineLength = 120;
inline constexpr double kSurePlacement = 0.85;
inline constexpr std::size_t kMinPlacedLength = 4;
inline constexpr std::size_t kForwardWindow = 200;  // times the line's length
inline constexpr std::size_t kBackwardWindow = 20;
inline constexpr double kWholeLineLengthRatio = 1.3;
inline constexpr double kSameRowTolerance = 0.6;  // of the word height
inline constexpr double kRowIndentTolerance = 2;  // row heights left of the row's leftmost edge
inline constexpr double kWordSimilarity = 0.5;

// One placement per line that stayed on one row (possibly without a box when the line was not
// found), or one per row for a line that the recognizer split over several rows. Linear in the
// page's length for text in reading order.
std::vector<LinePlacement> placeLinesOnWords(const std::vector<std::string>& lines,
                                             const std::vector<PageWord>& words,
                                             double minimumSimilarity = kDefaultMinimumSimilarity);

}  // namespace quillmark::lines
