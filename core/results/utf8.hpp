#pragma once
// Reading UTF-8 text one code point at a time, tolerating text that is not valid UTF-8.

#include <string>
#include <string_view>

namespace quillmark::results {

inline constexpr char32_t kInvalidCodePoint = 0xFFFFFFFF;

// The code point at `position`, which moves past it. A byte that does not start a valid
// sequence (overlong, truncated, beyond U+10FFFF) gives kInvalidCodePoint and moves one byte.
char32_t nextCodePoint(std::string_view text, size_t& position);

void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace quillmark::results
