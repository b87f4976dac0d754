#pragma once
// Small text operations the clients and reply rules share.

#include <string>
#include <string_view>

namespace quillmark::engine {

std::string asciiLower(std::string text);

// Trims ASCII white space (space, tab, CR, LF, FF, VT) from both ends.
std::string_view trimSpace(std::string_view text);
std::string_view trimTrailingSpace(std::string_view text);
bool isBlank(std::string_view text);

// Every "." between two digits becomes "-": "claude-sonnet-4.5" -> "claude-sonnet-4-5".
std::string hyphenateDigitDots(std::string text);

// "32000" -> "32,000".
std::string withThousandsSeparators(long long value);

}  // namespace quillmark::engine
