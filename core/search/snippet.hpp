#pragma once
// What a result list shows around a match: the match between ⟦ and ⟧ with up to 100
// characters of context on each side, on one line.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmark::search {

// The snippet for the range [start, start + length) of `text` (UTF-16 offsets), as UTF-8.
// A range beyond the text is cut to it.
std::string matchContext(std::u16string_view text, std::size_t start, std::size_t length);

struct LinePosition {
  std::size_t line = 1;    // 1-based
  std::size_t offset = 0;  // UTF-16 code units from the start of that line
  friend bool operator==(const LinePosition&, const LinePosition&) = default;
};

LinePosition linePosition(std::u16string_view text, std::size_t start);

}  // namespace quillmark::search
