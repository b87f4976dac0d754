/*
 * Normalises text and compares it by Levenshtein edit distance over char32_t code points.
 * normalizedText is meant to run first on both sides so that case and punctuation do not count.
 * similarity and alignmentSimilarity score whole strings against each other. approximateSearch
 * finds the cheapest stretch of a window of text, where the match may start and end anywhere. No
 * state is shared between calls.
 */
#include "core/lines/line_text_match.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

namespace quillmark::lines {
namespace {

// Letters of every kind and all three number categories count, while combining marks, punctuation,
// symbols and spaces are dropped by normalizedText.
bool isLetterOrDigit(UChar32 c) {
  const auto category = static_cast<UCharCategory>(u_charType(c));
  switch (category) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

// The two-row Levenshtein method is held in one row: `diagonal` keeps the previous row's value at
// j-1 before it is overwritten, so memory is O(|b|). For example, "abc" against "abd" gives 1.
std::size_t editDistance(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::u32string normalizedText(std::string_view utf8) {
  std::u32string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT yields a negative value for an ill-formed byte sequence, and such bytes are skipped
    // like punctuation rather than failing.
    if (c < 0 || !isLetterOrDigit(c)) continue;
    out += static_cast<char32_t>(u_tolower(c));
  }
  return out;
}

double similarity(std::u32string_view a, std::u32string_view b) {
  // Two empty strings return here, so the division below never sees a zero length.
  if (a == b) return 1;
  const std::size_t longer = std::max(a.size(), b.size());
  return 1.0 - static_cast<double>(editDistance(a, b)) / static_cast<double>(longer);
}

double alignmentSimilarity(std::u32string_view a, std::u32string_view b) {
  if (a.empty() || b.empty()) return 0;
  // By value: std::minmax of two temporaries hands back references to them.
  const std::size_t shorter = std::min(a.size(), b.size());
  const std::size_t longer = std::max(a.size(), b.size());
  // For example, lengths 5 and 10 give 5 < 6 and score 0 even if the five characters match, while
  // lengths 6 and 10 pass on to similarity.
  if (static_cast<double>(shorter) < kAlignmentLengthFloor * static_cast<double>(longer)) return 0;
  return similarity(a, b);
}

ApproximateMatch approximateSearch(std::u32string_view needle, std::u32string_view text,
                                   std::size_t from, std::size_t to) {
  to = std::min(to, text.size());
  from = std::min(from, to);
  const std::size_t m = needle.size();
  // One column per text position: distance and match start for each needle prefix.
  std::vector<std::size_t> distance(m + 1), start(m + 1);
  for (std::size_t i = 0; i <= m; ++i) {
    distance[i] = i;
    start[i] = from;
  }
  // Before any text position is read, the only candidate is the empty match at `from`, which costs
  // the whole needle length.
  ApproximateMatch best{from, from, distance[m]};
  std::vector<std::size_t> previousDistance(m + 1), previousStart(m + 1);
  for (std::size_t j = from; j < to; ++j) {
    previousDistance.swap(distance);
    previousStart.swap(start);
    // Row 0 is zero in every column, so starting the match just after position j costs nothing,
    // and that is what lets a match begin anywhere.
    distance[0] = 0;
    start[0] = j + 1;
    for (std::size_t i = 1; i <= m; ++i) {
      const std::size_t substitute = previousDistance[i - 1] + (needle[i - 1] != text[j]);
      const std::size_t skipText = previousDistance[i] + 1;
      const std::size_t skipNeedle = distance[i - 1] + 1;
      if (substitute <= skipText && substitute <= skipNeedle) {
        distance[i] = substitute;
        start[i] = previousStart[i - 1];
      } else if (skipText <= skipNeedle) {
        distance[i] = skipText;
        start[i] = previousStart[i];
      } else {
        distance[i] = skipNeedle;
        start[i] = start[i - 1];
      }
    }
    // Strict less-than keeps the earliest end on ties. start[m] was carried along the chosen path,
    // so it marks where that cheapest match began.
    if (distance[m] < best.distance) best = {start[m], j + 1, distance[m]};
  }
  return best;
}

}  // namespace quillmark::lines
