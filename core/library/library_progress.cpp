/*
 * Turns a LibraryProgress into the JSON the progress display reads, and keeps its list of recent
 * failures bounded so the JSON stays small however many files fail.
 */
#include "core/library/library_progress.hpp"

namespace quillmark::library {
namespace {

// Gives each phase its lower-case JSON name. The return after the switch only runs for a value
// outside the three enumerators, and it reports "done".
const char* phaseName(ProgressPhase phase) {
  switch (phase) {
    case ProgressPhase::Enumerating: return "enumerating";
    case ProgressPhase::Building: return "building";
    case ProgressPhase::Done: return "done";
  }
  return "done";
}

}  // namespace

void LibraryProgress::addFailure(BuildFailure failure) {
  recentFailures.push_front(std::move(failure));
  // New failures go to the front. Adding the 51st failure drops the oldest one, so the JSON lists
  // the newest 50, newest first.
  if (recentFailures.size() > kRecentFailuresKept) recentFailures.pop_back();
}

void to_json(nlohmann::ordered_json& json, const LibraryProgress& progress) {
  nlohmann::ordered_json failures = nlohmann::ordered_json::array();
  for (const auto& failure : progress.recentFailures) {
    failures.push_back({{"relativePath", failure.relativePath}, {"reason", failure.reason}});
  }
  // An unset total or etaSeconds becomes JSON null rather than being left out, so every key is
  // present, in this order.
  json = {{"phase", phaseName(progress.phase)},
          {"enumerated", progress.enumerated},
          {"scanned", progress.scanned},
          {"built", progress.built},
          {"skipped", progress.skipped},
          {"failed", progress.failed},
          {"total", progress.total ? nlohmann::ordered_json(*progress.total) : nlohmann::ordered_json()},
          {"currentFile", progress.currentFile},
          {"etaSeconds", progress.etaSeconds ? nlohmann::ordered_json(*progress.etaSeconds) : nlohmann::ordered_json()},
          {"startedAt", progress.startedAt},
          {"recentFailures", failures}};
}

}  // namespace quillmark::library
