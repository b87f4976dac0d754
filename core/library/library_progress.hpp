#pragma once
// The progress of a count or a build of one library, as the Library tab shows it under the row.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace quillmark::library {

inline constexpr size_t kRecentFailuresKept = 50;

enum class ProgressPhase { Enumerating, Building, Done };

struct BuildFailure {
  std::string relativePath;
  std::string reason;
};

struct LibraryProgress {
  ProgressPhase phase = ProgressPhase::Enumerating;
  std::int64_t enumerated = 0;  // PDFs counted so far
  std::int64_t scanned = 0;     // PDFs the build has been through
  std::int64_t built = 0;       // extracted now
  std::int64_t skipped = 0;     // unchanged, taken from the cache
  std::int64_t failed = 0;
  std::optional<std::int64_t> total;  // known once the count ends
  std::string currentFile;
  std::optional<double> etaSeconds;
  std::int64_t startedAt = 0;  // ms since the epoch
  std::deque<BuildFailure> recentFailures;  // newest first, at most kRecentFailuresKept

  void addFailure(BuildFailure failure);
};

// {phase: "enumerating"|"building"|"done", enumerated, scanned, built, skipped, failed,
//  total (number or null), currentFile, etaSeconds (number or null), startedAt,
//  recentFailures: [{relativePath, reason}]}
void to_json(nlohmann::ordered_json& json, const LibraryProgress& progress);

}  // namespace quillmark::library
