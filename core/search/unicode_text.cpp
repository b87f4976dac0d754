/*
 * Wraps ICU for UTF-8/UTF-16 conversion, per-code-point case mapping and letter, number and word
 * classes. Mappings and classes for the Basic Multilingual Plane are computed once into
 * 65,536-entry tables held in function-local statics. mapUnits applies a table to each code unit
 * and calls ICU directly only for a valid surrogate pair. Each output unit is written at its
 * input's position, so lowered and folded text are exactly as long as the source.
 */
#include "core/search/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>
#include <vector>

namespace quillmark::search {
namespace {

// One table entry per possible UTF-16 code unit value.
constexpr std::size_t kUnitCount = 0x10000;

// One table per mapping over the Basic Multilingual Plane, built once: the hot loops of a
// search map every code unit of every page.
template <typename Map>
std::vector<char16_t> buildUnitTable(Map map) {
  std::vector<char16_t> table(kUnitCount);
  for (std::size_t unit = 0; unit < kUnitCount; ++unit) {
    const auto codePoint = static_cast<UChar32>(unit);
    // A surrogate half is no character on its own and maps to itself. Pairs are mapped whole in
    // mapUnits.
    const UChar32 mapped = U16_IS_SURROGATE(codePoint) ? codePoint : map(codePoint);
    // A BMP character whose mapping leaves the BMP keeps itself, so every entry stays one unit.
    table[unit] = static_cast<char16_t>(mapped <= 0xFFFF ? mapped : codePoint);
  }
  return table;
}

const std::vector<char16_t>& lowerTable() {
  static const std::vector<char16_t> table = buildUnitTable([](UChar32 c) { return u_tolower(c); });
  return table;
}

const std::vector<char16_t>& foldTable() {
  static const std::vector<char16_t> table =
      buildUnitTable([](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
  return table;
}

template <typename SupplementaryMap>
void mapUnits(std::u16string_view text, const std::vector<char16_t>& table, SupplementaryMap mapSupplementary,
              std::u16string& out) {
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A BMP unit, or a lone or reversed surrogate, goes through the table. A lone surrogate comes
    // back unchanged.
    if (!U16_IS_LEAD(unit) || i + 1 >= text.size() || !U16_IS_TRAIL(text[i + 1])) {
      out[i] = table[unit];
      continue;
    }
    const UChar32 mapped = mapSupplementary(U16_GET_SUPPLEMENTARY(unit, text[i + 1]));
    // A supplementary character that maps into the BMP would shrink from two units to one, so the
    // pair is kept as it was.
    out[i] = mapped > 0xFFFF ? U16_LEAD(mapped) : unit;
    out[i + 1] = mapped > 0xFFFF ? U16_TRAIL(mapped) : text[i + 1];
    ++i;
  }
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  toUtf16(utf8, out);
  return out;
}

void toUtf16(std::string_view utf8, std::u16string& out) {
  // UTF-8 never yields more UTF-16 units than bytes: the 3-byte "€" becomes 1 unit and a 4-byte
  // character becomes 2. This buffer is therefore always large enough.
  out.resize(utf8.size());
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length,
                       utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  // On any ICU failure the result is empty rather than partial.
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
}

std::size_t utf16Length(std::string_view utf8) {
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;  // preflighting: no buffer, only the length
  // With no buffer, ICU reports a buffer-overflow status but still sets `length`, so the status is
  // not read here.
  u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  return static_cast<std::size_t>(length);
}

std::string toUtf8(std::u16string_view utf16) {
  // No UTF-16 unit needs more than 3 UTF-8 bytes: a BMP unit gives at most 3, and a surrogate pair
  // gives 4 from 2 units.
  std::string out(utf16.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length,
                     reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                     0xFFFD, nullptr, &status);
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
  return out;
}

std::u16string lowerCase(std::u16string_view text) {
  std::u16string out;
  mapUnits(text, lowerTable(), [](UChar32 c) { return u_tolower(c); }, out);
  return out;
}

std::u16string foldCase(std::u16string_view text) {
  std::u16string out;
  foldCase(text, out);
  return out;
}

void foldCase(std::u16string_view text, std::u16string& out) {
  mapUnits(text, foldTable(), [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); }, out);
}

char16_t foldUnit(char16_t unit) { return foldTable()[unit]; }

bool isSpaceOutsideAscii(char16_t unit) {
  switch (unit) {
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
      return true;
    default:
      return unit >= 0x2000 && unit <= 0x200A;
  }
}

namespace {
// A letter per ICU's alphabetic property, or any code point in a number category (decimal digit,
// letter number or other number).
bool icuLetterOrNumber(UChar32 c) { return u_isalpha(c) || (U_GET_GC_MASK(c) & U_GC_N_MASK) != 0; }
}  // namespace

bool isLetterOrNumberOutsideAscii(char32_t codePoint) {
  // Built on the first call. C++ guarantees that a static local is initialised only once, even if
  // first called from several threads.
  static const std::vector<bool> bmp = [] {
    std::vector<bool> table(kUnitCount);
    for (std::size_t unit = 0; unit < kUnitCount; ++unit) table[unit] = icuLetterOrNumber(static_cast<UChar32>(unit));
    return table;
  }();
  return codePoint < kUnitCount ? bmp[codePoint] : icuLetterOrNumber(static_cast<UChar32>(codePoint));
}

bool isWordCharacter(char32_t codePoint) {
  static const std::vector<bool> bmp = [] {
    std::vector<bool> table(kUnitCount);
    for (std::size_t unit = 0; unit < kUnitCount; ++unit) {
      const auto c = static_cast<UChar32>(unit);
      // Adds combining marks and connector punctuation such as the underscore to letters and
      // numbers, so a word's accents stay inside it.
      table[unit] = isLetterOrNumber(unit) || (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_PC_MASK)) != 0;
    }
    return table;
  }();
  if (codePoint < kUnitCount) return bmp[codePoint];
  const auto c = static_cast<UChar32>(codePoint);
  return isLetterOrNumber(codePoint) || (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_PC_MASK)) != 0;
}

char32_t codePointAt(std::u16string_view text, std::size_t index) {
  UChar32 c = 0;
  // U16_GET moves back to the lead when `index` is on the trail of a pair, and returns an unpaired
  // surrogate as itself.
  U16_GET(text.data(), 0, index, text.size(), c);
  return static_cast<char32_t>(c);
}

char32_t codePointBefore(std::u16string_view text, std::size_t index) {
  UChar32 c = 0;
  U16_PREV(text.data(), 0, index, c);
  return static_cast<char32_t>(c);
}

std::pair<std::size_t, std::size_t> cleanedBounds(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  // Steps one code point at a time so a pair is never split. "(café)." gives begin 1 and end 5, so
  // "café" is left.
  while (begin < end && !isLetterOrNumber(codePointAt(text, begin))) {
    begin += U16_IS_LEAD(text[begin]) && begin + 1 < end && U16_IS_TRAIL(text[begin + 1]) ? 2 : 1;
  }
  while (end > begin && !isLetterOrNumber(codePointBefore(text, end))) {
    // `end - 1 > begin` keeps a pair from being stepped over if its lead has already been passed
    // by `begin`.
    end -= U16_IS_TRAIL(text[end - 1]) && end - 1 > begin && U16_IS_LEAD(text[end - 2]) ? 2 : 1;
  }
  return {begin, end};
}

std::u16string_view cleaned(std::u16string_view text) {
  const auto [begin, end] = cleanedBounds(text);
  return text.substr(begin, end - begin);
}

}  // namespace quillmark::search
