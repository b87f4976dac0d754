#pragma once
// Unicode helpers of the search language. Searched text is UTF-16 because every offset the
// interface consumes counts UTF-16 code units; case mapping and letter/number classes come
// from ICU. Every mapping here keeps the UTF-16 length of the text, so an offset into a
// lowered or folded copy is an offset into the original.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace quillmark::search {

// Malformed UTF-8 becomes U+FFFD, so a damaged text layer is still searchable.
std::u16string toUtf16(std::string_view utf8);
// The same into `out`, whose storage is reused: searches convert page after page.
void toUtf16(std::string_view utf8, std::u16string& out);
std::string toUtf8(std::u16string_view utf16);
// The length toUtf16 gives, counted without converting.
std::size_t utf16Length(std::string_view utf8);

// Per-code-point lower case; a code point whose mapping would change the length is kept.
std::u16string lowerCase(std::u16string_view text);
// Per-code-point simple case folding, for case-insensitive exact patterns.
std::u16string foldCase(std::u16string_view text);
void foldCase(std::u16string_view text, std::u16string& out);
char16_t foldUnit(char16_t unit);

// White space as the query language splits on it (tab, line breaks, space, no-break and the
// other Unicode spaces, BOM). Inline for the printable ASCII range: tokenizing calls it for
// every character of every page.
bool isSpaceOutsideAscii(char16_t unit);
inline bool isSpace(char16_t unit) {
  if (unit > u' ' && unit < 0x7F) return false;
  return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || (unit >= 0x7F && isSpaceOutsideAscii(unit));
}
bool isLetterOrNumberOutsideAscii(char32_t codePoint);
// Inline for ASCII: tokenising a page asks it of the ends of every token.
inline bool isLetterOrNumber(char32_t codePoint) {
  if (codePoint >= 0x80) return isLetterOrNumberOutsideAscii(codePoint);
  const char32_t lower = codePoint | 0x20;
  return (codePoint >= U'0' && codePoint <= U'9') || (lower >= U'a' && lower <= U'z');
}
// A character that belongs to a word for whole-word matching: letters with their marks,
// numbers and the underscore, in any script ("café" and "Åse" are whole words).
bool isWordCharacter(char32_t codePoint);

// The code point that starts at `index` and the one that ends just before `index`.
char32_t codePointAt(std::u16string_view text, std::size_t index);
char32_t codePointBefore(std::u16string_view text, std::size_t index);

// [begin, end) of `text` without leading and trailing characters that are neither letters nor
// numbers; begin == end when nothing is left.
std::pair<std::size_t, std::size_t> cleanedBounds(std::u16string_view text);
std::u16string_view cleaned(std::u16string_view text);

}  // namespace quillmark::search
