/*
 * Pairs the non-empty lines of a text with the entries of a record's line list, giving for each
 * line the index of its matching entry or nothing. Both sides are normalised to UTF-32 first.
 * Identical sequences map one to one; others go through the similarity-based sequence alignment,
 * after which an isolated match is dropped when several entries resemble the line.
 */
#include "core/lines/line_alignment.hpp"

#include "core/lines/sequence_alignment.hpp"

#include "core/lines/line_text_match.hpp"
#include "core/util/text_helpers.hpp"

namespace quillmark::lines {
namespace {

using Matches = std::vector<std::optional<std::size_t>>;

std::vector<std::u32string> normalizedEntries(const nlohmann::ordered_json& recordLines) {
  std::vector<std::u32string> entries;
  for (const auto& entry : recordLines) {
    // Entries that are not objects or lack a string "text" become empty strings rather than being
    // skipped, so entry indexes stay those of recordLines.
    const auto text = entry.is_object() ? entry.find("text") : entry.end();
    entries.push_back(text != entry.end() && text->is_string() ? normalizedText(text->get<std::string>())
                                                               : std::u32string());
  }
  return entries;
}

Matches bestMatching(const std::vector<std::u32string>& lines, const std::vector<std::u32string>& entries) {
  return alignSequences(lines, entries, alignmentSimilarity, kLineAlignmentSimilarity);
}

bool hasMatchedNeighbour(const Matches& matches, std::size_t i) {
  const std::size_t entry = *matches[i];
  // A neighbour counts only when the adjacent line matched the adjacent entry; matches {3, 4} make
  // both lines neighbours, {3, 7} neither.
  const bool before = i > 0 && entry > 0 && matches[i - 1] == entry - 1;
  const bool after = i + 1 < matches.size() && matches[i + 1] == entry + 1;
  return before || after;
}

// A match with no matched neighbour is trusted only when the line resembles that one entry.
Matches dropAmbiguousIsolatedMatches(Matches matches, const std::vector<std::u32string>& lines,
                                     const std::vector<std::u32string>& entries) {
  Matches kept = matches;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (!matches[i] || hasMatchedNeighbour(matches, i)) continue;
    std::size_t similar = 0;
    // similar counts each entry at or above the threshold; more than one means the line could
    // belong elsewhere. Checks read `matches`, not `kept`, so a dropped match still counts as a
    // neighbour for the next line.
    for (const auto& entry : entries) similar += alignmentSimilarity(lines[i], entry) >= kLineAlignmentSimilarity;
    if (similar > 1) kept[i].reset();
  }
  return kept;
}

}  // namespace

std::vector<std::string> nonEmptyLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    // find gives npos after the last newline and min clamps it to the end. Looping while start <=
    // size reads the tail and text without any newline; "a\n\n b" gives {"a", "b"}.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = util::trimSpace(text.substr(start, end - start));
    if (!line.empty()) lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<std::optional<std::size_t>> alignLinesWithRecord(const std::vector<std::string>& lines,
                                                             const nlohmann::ordered_json& recordLines) {
  std::vector<std::u32string> normalized;
  for (const auto& line : lines) normalized.push_back(normalizedText(line));
  const std::vector<std::u32string> entries =
      recordLines.is_array() ? normalizedEntries(recordLines) : std::vector<std::u32string>{};
  // Identical normalised sequences, both empty included, skip alignment and map line i to entry i;
  // recordLines that is not an array counts as no entries.
  if (normalized == entries) {
    Matches identity;
    for (std::size_t i = 0; i < lines.size(); ++i) identity.push_back(i);
    return identity;
  }
  return dropAmbiguousIsolatedMatches(bestMatching(normalized, entries), normalized, entries);
}

}  // namespace quillmark::lines
