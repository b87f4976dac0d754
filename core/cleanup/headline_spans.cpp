/*
 * Finds where a headline runs across column gutters. Words much taller than the median and mostly
 * letters mark a span over the two columns beside each gutter they cross well. Touching spans are
 * merged, each is grown over the heading's lines in every column it covers, and the results are
 * merged again. Rows are grey-image pixels; columns are grid indices.
 */
#include "core/cleanup/headline_spans.hpp"

#include "core/cleanup/text_lines.hpp"
#include "core/cleanup/word_letters.hpp"
#include "core/images/rounding.hpp"

#include <algorithm>
#include <cmath>

namespace quillmark::cleanup {
namespace {

struct PixelBox {
  double x0, x1, top, bottom;
  int row;  // the centre's row
};

PixelBox pixelBox(const OcrWord& word, const GreyImage& grey) {
  // Word boxes are page fractions. The centre row is clamped into the image so grid lookups stay
  // in range.
  const double centreRow = word.cy * grey.height;
  return {(word.cx - word.w / 2) * grey.width, (word.cx + word.w / 2) * grey.width,
          (word.cy - word.h / 2) * grey.height, (word.cy + word.h / 2) * grey.height,
          std::clamp(static_cast<int>(std::floor(centreRow)), 0, grey.height - 1)};
}

bool isHeadlineWord(const OcrWord& word, double medianHeight) {
  if (word.h < kHeadlineHeight * medianHeight) return false;
  const LetterCount count = countLetters(word.str);
  return count.letters >= kHeadlineLetters && count.letters >= kHeadlineLetterShare * count.characters;
}

double medianWordHeight(const std::vector<OcrWord>& words) {
  std::vector<double> heights;
  heights.reserve(words.size());
  for (const OcrWord& word : words) heights.push_back(word.h);
  return median(std::move(heights));
}

// The spans a headline word makes: one for every gutter it reaches well past on both sides.
void addWordSpans(const PixelBox& box, const ColumnGrid& grid, int pageHeight, double minOverlap,
                  std::vector<Span>& spans) {
  const int top = std::clamp(static_cast<int>(std::floor(box.top)), 0, pageHeight);
  const int bottom = std::clamp(static_cast<int>(std::ceil(box.bottom)), 0, pageHeight);
  // The word must reach past the gutter by a share of its own width, and never by less than a
  // share of the page width.
  const double overlap = std::max(kGutterOverlapOfWord * (box.x1 - box.x0), minOverlap);
  for (int gutter = 1; gutter < grid.columns(); ++gutter) {
    const int x = grid.lineAt(gutter, box.row);
    if (box.x0 <= x - overlap && box.x1 >= x + overlap) {
      // A word crossing two gutters gives two spans sharing a column, which mergeSpans joins.
      spans.push_back({gutter - 1, gutter, top, bottom});
    }
  }
}

bool joins(const Span& a, const Span& b, int gap) {
  // Column ranges must intersect, and the rows must overlap or lie within gap of each other.
  const bool shareColumn = std::max(a.c0, b.c0) <= std::min(a.c1, b.c1);
  return shareColumn && a.top <= b.bottom + gap && b.top <= a.bottom + gap;
}

// How far one column's heading reaches: `whole` covers the lines the span touches, `large`
// also the heading-sized lines just above and below it.
struct Reach {
  int wholeTop, wholeBottom, largeTop, largeBottom;
};

class HeadingWalk {
public:
  // Lines taller than kTallLine of the page are left out of the whole extent and end any walk.
  HeadingWalk(const StripLines& strip, int pageHeight) : strip_(strip), tall_(kTallLine * pageHeight) {}

  Reach reach(const Span& span) const {
    Reach reach{span.top, span.bottom, 0, 0};
    for (const TextLine& line : strip_.lines) {
      if (line.top < span.bottom && line.bottom > span.top && line.height() <= tall_) {
        reach.wholeTop = std::min(reach.wholeTop, line.top);
        reach.wholeBottom = std::max(reach.wholeBottom, line.bottom);
      }
    }
    reach.largeTop = walk(reach.wholeTop, -1);
    reach.largeBottom = walk(reach.wholeBottom, +1);
    return reach;
  }

private:
  // From the edge outwards over the neighbouring lines; returns the large extent's edge.
  int walk(int edge, int direction) const {
    const double lineHeight = strip_.lineHeight;
    int large = edge;
    int cursor = edge;
    const auto& lines = strip_.lines;
    const auto step = [&](const TextLine& line) {
      // Gaps are measured from the last line passed, not from the starting edge, so a heading's
      // lines chain outwards.
      const int gap = direction < 0 ? cursor - line.bottom : line.top - cursor;
      const double height = line.height();
      if (gap > std::max(kHeadingGapLines * lineHeight, kHeadingGapOfLine * height)) return false;
      if (height > tall_) return false;
      // Lines below the normal height are passed without widening the large extent, mid-sized
      // lines end the walk, and large ones widen it.
      if (height >= kNormalLine * lineHeight && height < kLargeLine * lineHeight) return false;
      if (height >= kLargeLine * lineHeight) large = direction < 0 ? line.top : line.bottom;
      cursor = direction < 0 ? line.top : line.bottom;
      return true;
    };
    if (direction < 0) {
      for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->bottom <= edge && !step(*line)) break;
      }
    } else {
      for (const TextLine& line : lines) {
        if (line.top >= edge && !step(line)) break;
      }
    }
    return large;
  }

  const StripLines& strip_;
  double tall_;
};

Span grow(const Span& span, const std::vector<StripLines>& columns, int pageHeight) {
  int wholeTop = span.top, wholeBottom = span.bottom;
  int largeTop = 0, largeBottom = pageHeight;
  bool first = true;
  for (int column = span.c0; column <= span.c1; ++column) {
    const Reach reach = HeadingWalk(columns[column], pageHeight).reach(span);
    wholeTop = std::min(wholeTop, reach.wholeTop);
    wholeBottom = std::max(wholeBottom, reach.wholeBottom);
    // The whole extent is the union over columns and the large extent the intersection, so large
    // lines count only where every spanned column has them.
    largeTop = first ? reach.largeTop : std::max(largeTop, reach.largeTop);
    largeBottom = first ? reach.largeBottom : std::min(largeBottom, reach.largeBottom);
    first = false;
  }
  const int growth = images::roundHalfUpToInt(kSpanGrowth * pageHeight);
  Span grown = span;
  // Growth stops at the large edge but always covers the whole lines. With top 500, growth 60,
  // large top 430 and whole top 490, the top becomes 440.
  grown.top = std::min(wholeTop, std::max(largeTop, span.top - growth));
  grown.bottom = std::max(wholeBottom, std::min(largeBottom, span.bottom + growth));
  return grown;
}

}  // namespace

std::vector<Span> mergeSpans(std::vector<Span> spans, int gap) {
  // Merges one pair at a time and rescans from the start until a full pass joins nothing. The
  // merged span keeps the earlier index.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < spans.size() && !joined; ++i) {
      for (size_t j = i + 1; j < spans.size() && !joined; ++j) {
        if (!joins(spans[i], spans[j], gap)) continue;
        spans[i] = {std::min(spans[i].c0, spans[j].c0), std::max(spans[i].c1, spans[j].c1),
                    std::min(spans[i].top, spans[j].top), std::max(spans[i].bottom, spans[j].bottom)};
        spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
      }
    }
  }
  return spans;
}

std::vector<Span> findHeadlineSpans(const GreyImage& grey, const ColumnGrid& grid, const std::vector<OcrWord>& words) {
  const double medianHeight = medianWordHeight(words);
  const double minOverlap = kGutterOverlapOfPage * grey.width;
  std::vector<Span> spans;
  for (const OcrWord& word : words) {
    if (isHeadlineWord(word, medianHeight)) addWordSpans(pixelBox(word, grey), grid, grey.height, minOverlap, spans);
  }
  // With no spans, no column's text lines need finding.
  if (spans.empty()) return spans;
  const int gap = images::roundHalfUpToInt(kSpanJoinGap * grey.height);
  spans = mergeSpans(std::move(spans), gap);
  std::vector<StripLines> columns;
  for (int column = 0; column < grid.columns(); ++column) {
    // Each column's lines are read between its two grid lines at every row, so the strip follows
    // the gutters' drift.
    columns.push_back(findTextLines(grey, 0, grey.height, [&grid, column](int row) {
      return std::pair<double, double>(grid.lineAt(column, row), grid.lineAt(column + 1, row));
    }));
  }
  for (Span& span : spans) span = grow(span, columns, grey.height);
  // Grown spans may now touch or overlap, so they are merged again.
  return mergeSpans(std::move(spans), gap);
}

}  // namespace quillmark::cleanup
