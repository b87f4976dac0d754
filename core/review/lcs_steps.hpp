#pragma once
// The edit script of two sequences by a longest common subsequence, in the order the editor's
// difference view defines: walking back from the ends, a match is taken whenever the two
// symbols are equal; otherwise an insertion when the path that inserts is at least as long as
// the one that deletes, else a deletion.
//
// The table is never held whole. Its rows are computed as bit vectors, 64 columns a word
// (each row from the last by one addition with carry), and only every k-th row is kept
// (k about the square root of the row count); walking back recomputes one band of k rows at a
// time from its kept row. Time is O(n·m/64) twice over, memory O((n/k + k)·m/64) plus the
// inputs: two 20,000-symbol sequences take about a megabyte instead of the 400 million cells
// of the plain table. Pure; thread-safe.

#include <cstdint>
#include <span>
#include <vector>

namespace quillmark::review {

enum class Step : std::uint8_t { Equal, Insert, Delete };

// Steps from the start of both sequences to their ends: Equal consumes one symbol of each,
// Delete one of `left`, Insert one of `right`.
std::vector<Step> lcsSteps(std::span<const std::uint32_t> left, std::span<const std::uint32_t> right);

}  // namespace quillmark::review
