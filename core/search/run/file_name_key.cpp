/*
 * Builds a sort key for file names: ICU decomposes the name to NFD, drops its non-spacing marks
 * and lower-cases each code point, and fileNameKey then left-pads every run of ASCII digits with
 * zeros so that bytewise comparison orders numbers by value.
 */
#include "core/search/run/file_name_key.hpp"

#include "core/search/unicode_text.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace quillmark::search {
namespace {

std::u16string withoutMarks(const std::string& fileName) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString decomposed = icu::UnicodeString::fromUTF8(fileName);
  // If ICU cannot supply the NFD normalizer, the name is used undecomposed, and precomposed
  // accented letters keep their accents.
  if (U_SUCCESS(status)) decomposed = nfd->normalize(decomposed, status);
  std::u16string kept;
  for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
    const UChar32 codePoint = decomposed.char32At(i);
    // Only general category Mn is dropped, so spacing and enclosing marks stay in the key.
    if (u_charType(codePoint) == U_NON_SPACING_MARK) continue;
    const UChar32 lower = u_tolower(codePoint);
    // Code points above U+FFFF are written back as a surrogate pair.
    if (lower > 0xFFFF) {
      kept += static_cast<char16_t>(U16_LEAD(lower));
      kept += static_cast<char16_t>(U16_TRAIL(lower));
    } else {
      kept += static_cast<char16_t>(lower);
    }
  }
  return kept;
}

}  // namespace

std::string fileNameKey(const std::string& fileName) {
  const std::string plain = toUtf8(withoutMarks(fileName));
  std::string key;
  key.reserve(plain.size() + kFileNameNumberWidth);
  // The loop works on UTF-8 bytes. ASCII digits never occur inside a multibyte sequence, and bytes
  // of 0x80 and above compare below '0' as signed char, so they are copied as they stand.
  for (std::size_t i = 0; i < plain.size();) {
    if (plain[i] < '0' || plain[i] > '9') {
      key += plain[i++];
      continue;
    }
    std::size_t end = i;
    while (end < plain.size() && plain[end] >= '0' && plain[end] <= '9') ++end;
    // For example, "2" becomes "000000000002" and "10" becomes "000000000010", so "issue 2" sorts
    // before "issue 10". A run of 12 or more digits is left as it is.
    if (end - i < kFileNameNumberWidth) key.append(kFileNameNumberWidth - (end - i), '0');
    key.append(plain, i, end - i);
    i = end;
  }
  return key;
}

}  // namespace quillmark::search
