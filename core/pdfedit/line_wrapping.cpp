/*
 * Breaks text into lines no wider than a measured width: wrapLines splits at newlines, keeping
 * blank lines, and wrapLine fills each one greedily with space-separated words, measured through
 * the caller's width function.
 */
#include "core/pdfedit/line_wrapping.hpp"

namespace quillmark::pdfedit {
namespace {

std::vector<std::string_view> splitAt(std::string_view text, char separator, bool keepEmpty) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The <= lets a separator at the very end yield a final empty part: with keepEmpty, "a\n" gives
  // "a" and "", and "" gives one empty part, so one blank line.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    if (keepEmpty || end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void wrapLine(std::string_view line, double maxWidth, const TextWidth& width, std::vector<std::string>& out) {
  const std::vector<std::string_view> words = splitAt(line, ' ', false);
  if (words.empty()) {
    out.emplace_back();
    return;
  }
  std::string current;
  for (const std::string_view word : words) {
    if (current.empty()) {
      current = word;
      continue;
    }
    std::string candidate = current + " " + std::string(word);
    // With width 1 per character and maxWidth 7, "ab cd ef" grows to "ab cd" (5); "ab cd ef" (8)
    // does not fit, so "ab cd" is emitted and "ef" starts the next line.
    if (width(candidate) <= maxWidth) {
      current = std::move(candidate);
    } else {
      out.push_back(std::move(current));
      current = word;
    }
  }
  out.push_back(std::move(current));
}

}  // namespace

std::vector<std::string> wrapLines(std::string_view text, double maxWidth, const TextWidth& width) {
  std::vector<std::string> lines;
  for (const std::string_view line : splitAt(text, '\n', true)) wrapLine(line, maxWidth, width, lines);
  return lines;
}

}  // namespace quillmark::pdfedit
