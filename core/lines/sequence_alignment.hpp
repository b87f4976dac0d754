#pragma once
// Order-keeping alignment of two sequences of texts: which item of the second each item of the
// first pairs with. Lines of an edited transcription find their stored records with it, and
// words of a line find the recognised words they were read from.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::lines {

using TextSimilarity = std::function<double(const std::u32string&, const std::u32string&)>;

// For each item of `a`, the index of the item of `b` it pairs with (or none): pairs keep the
// order of both sequences and maximise the summed similarity of pairs at least `threshold` alike.
std::vector<std::optional<std::size_t>> alignSequences(const std::vector<std::u32string>& a,
                                                       const std::vector<std::u32string>& b,
                                                       const TextSimilarity& similarity, double threshold);

}  // namespace quillmark::lines
