#pragma once
// The word-level difference of two transcriptions that the compare view shows and
// `quillmark-cli batch diff` prints. Both texts are split into words and runs of white space
// (each run an item of its own); a longest common subsequence of the items (lcs_steps, with
// its tie order) gives the edit script; each stretch of changed items pairs its i-th deleted
// item with its i-th inserted one; neighbouring equal items are joined, and so is an unpaired
// deletion (or insertion) with the unpaired white space of its kind that follows it. A paired
// item carries a character-level difference against its partner. Pure; thread-safe.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::review {

enum class DiffKind { Equal, Deleted, Inserted, Changed };  // Changed: a deleted item paired with an inserted one

// A stretch of text; offsets count UTF-16 code units, as the interface and the search ranges do.
struct TextRange {
  std::size_t start = 0;
  std::size_t length = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// Part of a paired item: characters it shares with its partner, or characters that differ.
struct CharRun {
  std::string text;
  bool differs = false;
  friend bool operator==(const CharRun&, const CharRun&) = default;
};

struct DiffEntry {
  DiffKind kind = DiffKind::Equal;
  std::string left;   // Equal, Deleted, Changed
  std::string right;  // Equal, Inserted, Changed
  TextRange leftRange;   // where `left` is in the left text (Inserted: the place it would go)
  TextRange rightRange;  // where `right` is in the right text (Deleted: the place it would go)
  std::vector<CharRun> leftChars, rightChars;  // Changed only
};

// Paired items longer than this product of lengths are marked whole instead of character by
// character; nobody reads a character difference of two pages that have no white space.
inline constexpr std::size_t kMaxCharDiffCells = 4'000'000;

std::vector<DiffEntry> diffWords(std::string_view left, std::string_view right);

// Whether the two texts differ at all (no entry but Equal).
bool hasChanges(const std::vector<DiffEntry>& entries);

const char* diffKindName(DiffKind kind);  // "equal", "deleted", "inserted", "changed"

// {kind, left?: {start, length, text, chars?}, right?: {...}} per entry; `withEqual` false
// leaves the equal entries out.
nlohmann::ordered_json diffToJson(const std::vector<DiffEntry>& entries, bool withEqual);

}  // namespace quillmark::review
