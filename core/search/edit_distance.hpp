#pragma once
// Levenshtein distance with a bound: insertions, deletions and substitutions cost 1, no
// transpositions. Anything above `bound` comes back as bound + 1, decided as early as possible
// (by length first, then as soon as a whole row passes the bound).

#include <string_view>

namespace quillmark::search {

int boundedEditDistance(std::u16string_view a, std::u16string_view b, int bound);

}  // namespace quillmark::search
