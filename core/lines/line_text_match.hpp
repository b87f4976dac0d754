#pragma once
// Comparing transcribed lines with recognised text, which differ in case, punctuation and
// misread letters: normalised text, similarity by edit distance, and finding a line inside a
// page's worth of recognised characters. Pure functions; thread-safe.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmark::lines {

// Lower case, with every character that is not a letter or a digit removed; one char32_t per
// character.
std::u32string normalizedText(std::string_view utf8);

// 1 when equal, else 1 - edit distance / length of the longer.
double similarity(std::u32string_view a, std::u32string_view b);

// The form used to align text with a stored record: 0 when either is empty or the shorter is
// below 0.6 of the longer's length.
inline constexpr double kAlignmentLengthFloor = 0.6;
double alignmentSimilarity(std::u32string_view a, std::u32string_view b);

struct ApproximateMatch {
  std::size_t start = 0;  // in the searched text
  std::size_t end = 0;    // one past the last matched character
  std::size_t distance = 0;
};

// The substring of `text[from, to)` closest to `needle` by edit distance, where the match may
// start anywhere at no cost. Ties prefer a match or substitution, then skipping a text
// character, then skipping a needle character; the first end position with the lowest distance
// wins. Nothing found (distance = needle length) starts and ends at `from`. O(|needle| x window).
ApproximateMatch approximateSearch(std::u32string_view needle, std::u32string_view text,
                                   std::size_t from, std::size_t to);

}  // namespace quillmark::lines
