/*
 * Walks the UTF-8 word one code point at a time with ICU, counting every code point and those that
 * ICU calls alphabetic.
 */
#include "core/cleanup/word_letters.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quillmark::cleanup {

LetterCount countLetters(std::string_view word) {
  LetterCount count;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(word.data());
  const auto length = static_cast<int32_t>(word.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    ++count.characters;
    // A malformed byte sequence leaves c negative, so it counts as a character but never as a
    // letter.
    if (c >= 0 && u_isalpha(c)) ++count.letters;
  }
  return count;
}

}  // namespace quillmark::cleanup
