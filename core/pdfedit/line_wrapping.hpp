#pragma once
// Text broken into lines that fit a width, word by word, as the written-back layer sets it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::pdfedit {

// The width of a piece of text as it will be drawn.
using TextWidth = std::function<double(std::string_view text)>;

// Each line of `text` (split at "\n") wrapped to `maxWidth`: a blank line stays one blank line;
// otherwise words (split at spaces) are added while the line still fits, and the word that does
// not fit starts the next line. A word wider than the line stands alone on its own line.
std::vector<std::string> wrapLines(std::string_view text, double maxWidth, const TextWidth& width);

}  // namespace quillmark::pdfedit
