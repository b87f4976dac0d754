#pragma once
// Small ASCII text operations shared across the core.

#include <string>
#include <string_view>

namespace quillmark::util {

std::string asciiLower(std::string text);

// ASCII white space: space, tab, CR, LF, FF, VT.
bool isAsciiSpace(char c);

// Trims ASCII white space from both ends.
std::string_view trimSpace(std::string_view text);
std::string_view trimTrailingSpace(std::string_view text);
bool isBlank(std::string_view text);

// "32000" -> "32,000".
std::string withThousandsSeparators(long long value);

}  // namespace quillmark::util
