/*
 * Thin wrappers over ICU's UTF-8 macros for stepping through and appending code points.
 */
#include "core/util/utf8.hpp"

#include <unicode/utf8.h>

namespace quillmark::util {

char32_t nextCodePoint(std::string_view text, std::size_t& position) {
  UChar32 codePoint = 0;
  U8_NEXT(text.data(), position, text.size(), codePoint);
  // U8_NEXT reports ill-formed input with a negative value, which becomes kInvalidCodePoint.
  return codePoint < 0 ? kInvalidCodePoint : static_cast<char32_t>(codePoint);
}

void appendUtf8(std::string& out, char32_t codePoint) {
  char bytes[U8_MAX_LENGTH];
  std::size_t length = 0;
  // The unchecked macro writes without validating, so the caller must pass a valid code point.
  U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(codePoint));
  out.append(bytes, length);
}

}  // namespace quillmark::util
