/*
 * Joins the cleaned answers of a page's parts into one text, deciding at each seam whether the
 * next part continues a word, continues a sentence, or starts a new paragraph.
 */
#include "core/cleanup/part_answers.hpp"

#include <string_view>

namespace quillmark::cleanup {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";
// What ends a sentence or a quotation: after these, lower case still starts a new paragraph.
constexpr std::string_view kClosings[] = {".", "!", "?", ":", ";", "\"", "'", "\u201D", "\u2019", ")", "]"};

std::string_view trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

bool isLowerAscii(char c) { return c >= 'a' && c <= 'z'; }
bool isAsciiLetter(char c) { return isLowerAscii(c) || (c >= 'A' && c <= 'Z'); }

bool endsHyphenatedWord(std::string_view text) {
  return text.size() >= 2 && text.back() == '-' && isAsciiLetter(text[text.size() - 2]);
}

bool endsClosed(std::string_view text) {
  for (const std::string_view closing : kClosings) {
    if (text.ends_with(closing)) return true;
  }
  return false;
}

}  // namespace

std::string joinPartAnswers(const std::vector<std::string>& answers) {
  std::string text;
  bool first = true;
  for (const std::string& answer : answers) {
    const std::string_view part = trim(answer);
    // Blank answers are skipped, so they add no empty paragraph and do not count as the first
    // part.
    if (part.empty()) continue;
    if (first) {
      text = part;
      first = false;
    } else if (isLowerAscii(part.front()) && endsHyphenatedWord(text)) {
      text.pop_back();
      text += part;
    } else if (isLowerAscii(part.front()) && !endsClosed(text)) {
      text += ' ';
      text += part;
    } else {
      text += "\n\n";
      text += part;
    }
  }
  return text;
}

}  // namespace quillmark::cleanup
