#pragma once
// Counting what a stretch of UTF-8 becomes without converting it: its UTF-16 length (as toUtf16
// gives it, malformed bytes included) and its line breaks. Offsets into a page read as bytes are
// turned into the UTF-16 offsets and line numbers the interface consumes this way.

#include <cstddef>
#include <string_view>

namespace quillmark::search {

struct Utf8Tally {
  std::size_t units = 0;     // UTF-16 code units
  std::size_t newlines = 0;  // '\n' characters
};

// Sixteen ASCII bytes at a time; ICU counts each run of other bytes (an ASCII byte always ends a
// UTF-8 sequence, malformed or not, so a run converts on its own as it does inside the whole).
Utf8Tally tallyUtf8(std::string_view utf8);

}  // namespace quillmark::search
