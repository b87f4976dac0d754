/*
 * Lower-cases, trims and tests ASCII text byte by byte, and formats integers with comma groups of
 * three.
 */
#include "core/util/text_helpers.hpp"

#include <algorithm>
#include <cctype>

namespace quillmark::util {
std::string asciiLower(std::string text) {
  // Each char goes through unsigned char first, because std::tolower is undefined for negative
  // values other than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimSpace(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  return trimTrailingSpace(text);
}

std::string_view trimTrailingSpace(std::string_view text) {
  while (!text.empty() && isAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool isBlank(std::string_view text) { return trimSpace(text).empty(); }

std::string withThousandsSeparators(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Commas are inserted from the right, so earlier positions stay valid. For 1234567: "1234,567"
  // at 4, then "1,234,567" at 1; the next step, -2, ends the loop.
  for (auto i = static_cast<long long>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<std::size_t>(i), ",");
  }
  // The sign is added after grouping so it never counts as a digit.
  return value < 0 ? "-" + digits : digits;
}

}  // namespace quillmark::util
