/*
 * Plans the cut of a newspaper page: a column grid from gutter votes on the grey image, headline
 * spans over it, regions from both, then the OCR words handed to those regions. Only regions that
 * received words become parts. They are sorted by reading key, and each gets a padded rectangle,
 * its words as lines and a small flag. With no grid, no characters, or too many characters in the
 * margins, the page is sent whole.
 */
#include "core/cleanup/page_parts.hpp"

#include "core/cleanup/column_grid.hpp"
#include "core/cleanup/headline_spans.hpp"
#include "core/cleanup/page_regions.hpp"
#include "core/cleanup/word_letters.hpp"
#include "core/images/rounding.hpp"

#include <algorithm>
#include <cmath>

namespace quillmark::cleanup {
namespace {

// Holds pointers into the caller's words, which must outlive it; characters counts every word,
// marginCharacters only those that land in a margin.
struct Assignment {
  std::vector<std::vector<const OcrWord*>> wordsOf;  // per region
  long characters = 0;
  long marginCharacters = 0;
};

bool contains(const Region& region, const ColumnGrid& grid, int row, double x) {
  return row >= region.top && row < region.bottom && x >= region.left(grid, row) && x < region.right(grid, row);
}

// Each word goes to the first region holding its centre, else to the margin on its side.
Assignment assignWords(const std::vector<Region>& regions, const ColumnGrid& grid, const GreyImage& grey,
                       const std::vector<OcrWord>& words) {
  Assignment assignment{std::vector<std::vector<const OcrWord*>>(regions.size()), 0, 0};
  // buildRegions ends with the left margin and then the right one, so the last two indices name
  // them.
  const size_t leftMargin = regions.size() - 2;
  const size_t rightMargin = regions.size() - 1;
  for (const OcrWord& word : words) {
    // Word centres are fractions, so they are scaled to pixels; a centre at 0.5 of a 1000-row
    // image falls in row 500.
    const int row = static_cast<int>(std::floor(word.cy * grey.height));
    const double x = word.cx * grey.width;
    // Fallback for a centre no region holds, such as one outside the image's rows; the side
    // follows the centre's x.
    size_t target = word.cx < 0.5 ? leftMargin : rightMargin;
    for (size_t i = 0; i < regions.size(); ++i) {
      if (contains(regions[i], grid, row, x)) {
        target = i;
        break;
      }
    }
    assignment.wordsOf[target].push_back(&word);
    const int characters = countLetters(word.str).characters;
    assignment.characters += characters;
    if (regions[target].kind == RegionKind::Margin) assignment.marginCharacters += characters;
  }
  return assignment;
}

// Its widest extent over its rows, sampled every 24th of the page and at its last row.
images::PageArea partRect(const Region& region, const ColumnGrid& grid, const GreyImage& grey) {
  // Sampling every step rows, plus the last row used as the seed, follows grid lines whose x
  // changes by row without reading every row; step is at least 1 on short images.
  const int step = std::max(1, grey.height / kBands);
  double left = region.left(grid, region.bottom - 1);
  double right = region.right(grid, region.bottom - 1);
  for (int row = region.top; row < region.bottom; row += step) {
    left = std::min(left, region.left(grid, row));
    right = std::max(right, region.right(grid, row));
  }
  const int padding = images::roundHalfUpToInt(kPartPadding * grey.width);
  const double x0 = std::clamp(left - padding, 0.0, static_cast<double>(grey.width));
  const double x1 = std::clamp(right + padding, 0.0, static_cast<double>(grey.width));
  return {x0 / grey.width, static_cast<double>(region.top) / grey.height, x1 / grey.width,
          static_cast<double>(region.bottom) / grey.height};
}

}  // namespace

std::string wordsAsText(std::vector<const OcrWord*> words) {
  std::stable_sort(words.begin(), words.end(), [](const OcrWord* a, const OcrWord* b) { return a->cy < b->cy; });
  std::vector<std::vector<const OcrWord*>> lines;
  for (const OcrWord* word : words) {
    if (!lines.empty()) {
      const OcrWord* first = lines.back().front();
      // Compared with the line's first word, not its last, so a line cannot drift downward word by
      // word; centres 0.100 and 0.104 with heights 0.01 join, since 0.004 ≤ 0.006.
      if (std::abs(word->cy - first->cy) <= kSameLine * std::max(word->h, first->h)) {
        lines.back().push_back(word);
        continue;
      }
    }
    lines.push_back({word});
  }
  std::string text;
  for (auto& line : lines) {
    std::stable_sort(line.begin(), line.end(), [](const OcrWord* a, const OcrWord* b) { return a->cx < b->cx; });
    if (!text.empty()) text += '\n';
    for (size_t i = 0; i < line.size(); ++i) {
      if (i > 0) text += ' ';
      text += line[i]->str;
    }
  }
  return text;
}

bool isSmallPart(const std::vector<const OcrWord*>& words) {
  const auto lettered = std::count_if(words.begin(), words.end(),
                                      [](const OcrWord* word) { return countLetters(word->str).letters >= 2; });
  return lettered < kSmallPartWords;
}

std::optional<std::vector<PagePart>> planPageParts(const GreyImage& grey, const std::vector<OcrWord>& words) {
  if (grey.width <= 0 || grey.height <= 0) return std::nullopt;
  const GutterVotes votes = countGutterVotes(grey);
  const std::optional<ColumnGrid> grid = findColumnGrid(votes, findGutterPeaks(votes));
  if (!grid) return std::nullopt;
  const std::vector<Region> regions = buildRegions(grey, *grid, findHeadlineSpans(grey, *grid, words));
  const Assignment assignment = assignWords(regions, *grid, grey, words);
  // Multiplying avoids dividing by zero, and zero characters is handled first; 1000 characters
  // allow at most 100 in the margins.
  if (assignment.characters == 0 || assignment.marginCharacters > kMaxWordsOutsideGrid * assignment.characters) {
    return std::nullopt;
  }
  std::vector<size_t> order;
  for (size_t i = 0; i < regions.size(); ++i) {
    if (!assignment.wordsOf[i].empty()) order.push_back(i);
  }
  // Stable, so regions with equal keys keep the build order: spans, then pieces, then margins.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return regions[a].key < regions[b].key; });
  std::vector<PagePart> parts;
  for (const size_t i : order) {
    parts.push_back({partRect(regions[i], *grid, grey), wordsAsText(assignment.wordsOf[i]),
                     isSmallPart(assignment.wordsOf[i]), {}});
  }
  return parts;
}

}  // namespace quillmark::cleanup
