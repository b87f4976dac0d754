#pragma once
// The application's version, year.month.day ("2026.12.6"), compared part by part as numbers.

#include <optional>
#include <string_view>
#include <vector>

namespace quillmark::updates {

// The numeric parts, or nullopt when the text is not dot-separated decimal numbers.
std::optional<std::vector<unsigned long>> parseAppVersion(std::string_view text);

// True only when both versions read and `candidate` is later than `running`; "2026.12.10" is
// later than "2026.12.9", and a missing trailing part counts as 0.
bool isNewerVersion(std::string_view candidate, std::string_view running);

}  // namespace quillmark::updates
