#pragma once
// The key results are sorted by file name with: accents and case do not count ("Émile.pdf" sorts
// with "emile.pdf") and numbers sort by value ("Issue 2" before "Issue 10").

#include <string>

namespace quillmark::search {

// Numbers shorter than this are padded with zeros to it; longer ones compare as they stand.
inline constexpr std::size_t kFileNameNumberWidth = 12;

// The name decomposed (NFD) without its combining marks, lower-cased, each run of ASCII digits
// shorter than kFileNameNumberWidth left-padded with zeros to that width. UTF-8 in and out;
// compare keys bytewise.
std::string fileNameKey(const std::string& fileName);

}  // namespace quillmark::search
