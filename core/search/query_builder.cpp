/*
 * Turns the Advanced Search fields into one query string of the search language. The main word, if
 * anything is left after cleaning, becomes a bare word, a quoted phrase, an OCR-tolerant `~"..."`
 * form, or a proximity pair with the near word. Each comma-separated exclusion becomes a `-` term,
 * with a `~distance` suffix when exclusions apply near. The pieces are joined with single spaces,
 * word part first.
 */
#include "core/search/query_builder.hpp"

#include "core/search/parsed_query.hpp"
#include "core/util/text_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillmark::search {
namespace {

// Trimmed, without double quotes and trailing `~`: the builder adds its own operators.
std::string cleanEntry(const std::string& entry) {
  std::string text(util::trimSpace(entry));
  std::erase(text, '"');
  while (!text.empty() && text.back() == '~') text.pop_back();
  // Trimmed a second time because dropping trailing `~` can expose spaces: `word ~` ends as
  // `word`.
  return std::string(util::trimSpace(text));
}

bool hasSpace(const std::string& text) { return std::any_of(text.begin(), text.end(), util::isAsciiSpace); }

int distanceOr(std::optional<double> value, int fallback) {
  // Missing, non-finite or below-1 values take the fallback; others are floored and capped at
  // kMaxDistance, so 7.9 gives 7 and 80 gives 50.
  if (!value || !std::isfinite(*value) || *value < 1) return fallback;
  return std::min(static_cast<int>(std::floor(*value)), kMaxDistance);
}

int levelOf(double level) {
  if (!std::isfinite(level)) return kDefaultLevel;
  // Rounds half up, then clamps: 2.5 becomes 3, 0.2 becomes 1, 9 becomes 5; NaN or infinity gives
  // the default level.
  return std::clamp(static_cast<int>(std::floor(level + 0.5)), kMinLevel, kMaxLevel);
}

// The default level stays implicit, so only other levels add `~N`.
std::string levelSuffix(int level) { return level == kDefaultLevel ? "" : "~" + std::to_string(level); }

std::string wordPart(const std::string& word, const std::string& near, const AdvancedSearchFields& fields) {
  const bool ocr = fields.mode == AdvancedMode::Ocr;
  const int level = levelOf(fields.level);
  if (!near.empty()) {
    const std::string distance = "~" + std::to_string(distanceOr(fields.nearDistance, kDefaultProximityDistance));
    // Example in OCR mode with word `cat`, near word `dog`, no distance and level 4: `"cat~
    // dog~"~5~4`.
    if (ocr) return "\"" + word + "~ " + near + "~\"" + distance + levelSuffix(level);
    return "\"" + word + " " + near + "\"" + distance;
  }
  // OCR without a near word gives `~"cat"` plus any level suffix; exact mode quotes only entries
  // that contain spaces.
  if (ocr) return "~\"" + word + "\"" + levelSuffix(level);
  return hasSpace(word) ? "\"" + word + "\"" : word;
}

std::vector<std::string> exclusionParts(const AdvancedSearchFields& fields) {
  std::vector<std::string> parts;
  const std::string suffix = fields.excludeScope == ExcludeScope::Near
                                 ? "~" + std::to_string(distanceOr(fields.excludeDistance, kDefaultExcludeDistance))
                                 : "";
  std::size_t from = 0;
  // Runs until `from` passes the end; an npos from find is capped to the size so the last entry is
  // handled like the others, and empty entries from an empty field or a trailing comma are
  // skipped.
  while (from <= fields.exclude.size()) {
    const std::size_t comma = std::min(fields.exclude.find(',', from), fields.exclude.size());
    const std::string entry = cleanEntry(fields.exclude.substr(from, comma - from));
    // Example with scope Near and no distance: `red wine, beer` gives `-"red wine"~20` and
    // `-beer~20`.
    if (!entry.empty()) parts.push_back((hasSpace(entry) ? "-\"" + entry + "\"" : "-" + entry) + suffix);
    from = comma + 1;
  }
  return parts;
}

}  // namespace

std::string buildQuery(const AdvancedSearchFields& fields) {
  std::vector<std::string> pieces;
  const std::string word = cleanEntry(fields.word);
  if (!word.empty()) pieces.push_back(wordPart(word, cleanEntry(fields.nearWord), fields));
  for (std::string& part : exclusionParts(fields)) pieces.push_back(std::move(part));
  std::string query;
  // Empty when both the word part and the exclusions are empty.
  for (const std::string& piece : pieces) query += (query.empty() ? "" : " ") + piece;
  return query;
}

}  // namespace quillmark::search
