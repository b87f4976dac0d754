#pragma once
// Matching the lines of a page's text, as the user has edited it since, with the entries of
// its stored line-box record, so that a box follows its line when lines were added, removed
// or corrected. Pure; thread-safe.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quillmark::lines {

inline constexpr double kLineAlignmentSimilarity = 0.8;

// The text's lines, trimmed, without empty ones.
std::vector<std::string> nonEmptyLines(std::string_view text);

// For each text line, the index of its record entry, or none. Identical lists map one to one;
// otherwise the order-keeping matching of greatest summed similarity over pairs at least 0.8
// alike, dropping an isolated match whose line resembles more than one entry.
std::vector<std::optional<std::size_t>> alignLinesWithRecord(const std::vector<std::string>& lines,
                                                             const nlohmann::ordered_json& recordLines);

}  // namespace quillmark::lines
