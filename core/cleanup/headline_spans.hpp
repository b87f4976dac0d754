#pragma once
// Headlines printed across column gutters. Such a headline must become a part of its own:
// cut at the gutter, each half would be read as the start of a different column. A span is
// found from the OCR words set well above the page's usual size that cross a gutter, and then
// grown over the other large lines of the same heading (a deck, a second headline line).

#include "core/cleanup/column_grid.hpp"
#include "core/cleanup/ocr_word.hpp"

#include <vector>

namespace quillmark::cleanup {

constexpr double kHeadlineHeight = 1.5;        // times the median word height
constexpr int kHeadlineLetters = 3;
constexpr double kHeadlineLetterShare = 0.6;
constexpr double kGutterOverlapOfWord = 0.25;  // of the word's width, past the gutter each side
constexpr double kGutterOverlapOfPage = 0.003; // of the page width, at least
constexpr double kSpanJoinGap = 0.006;         // of the page height
constexpr double kTallLine = 0.05;             // of the page height: a picture, not a line
constexpr double kSpanGrowth = 0.08;           // of the page height, at most beyond the words
constexpr double kLargeLine = 1.4;             // line heights: heading type
constexpr double kNormalLine = 0.6;            // line heights: from this up to large, body type
constexpr double kHeadingGapLines = 2.5;       // a larger gap ends the heading
constexpr double kHeadingGapOfLine = 0.6;      // of the next line's own height, at least

struct Span {
  int c0 = 0;      // first column
  int c1 = 0;      // last column
  int top = 0;     // first row
  int bottom = 0;  // one past the last row
};

// Spans over two or more columns, merged where they meet, in no particular order.
std::vector<Span> findHeadlineSpans(const GreyImage& grey, const ColumnGrid& grid, const std::vector<OcrWord>& words);

// Joins spans sharing a column whose rows overlap or lie within `gap` rows of each other.
std::vector<Span> mergeSpans(std::vector<Span> spans, int gap);

}  // namespace quillmark::cleanup
