/*
 * Decodes and encodes UTF-8 for the exporters; nextCodePoint expects position < text.size(), never
 * reads past the end and always advances by at least one byte, so a loop over it ends on any
 * input.
 */
#include "core/results/utf8.hpp"

namespace quillmark::results {

char32_t nextCodePoint(std::string_view text, size_t& position) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(position);
  if (lead < 0x80) {
    ++position;
    return lead;
  }
  size_t length = 0;
  char32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  }
  // A stray continuation byte, or a byte of 0xF8 and above, gets length 0; like a truncated
  // sequence it skips one byte only, so decoding resumes at the next byte.
  if (length == 0 || position + length > text.size()) {
    ++position;
    return kInvalidCodePoint;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((byte(position + i) & 0xC0) != 0x80) {
      ++position;
      return kInvalidCodePoint;
    }
    value = (value << 6) | (byte(position + i) & 0x3F);
  }
  // Indexed by length: a 3-byte sequence below 0x800, such as E0 80 80 giving 0, is overlong and
  // rejected, though position has already skipped all three bytes.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  position += length;
  if (value < kSmallest[length] || value > 0x10FFFF) return kInvalidCodePoint;
  return value;
}

// Expects c at most 0x10FFFF; U+00E9 gives C3 A9 and U+20AC gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace quillmark::results
