#pragma once
// How the New screen sends a run: "live" (page by page now) or "batch" (a provider batch job),
// kept in the settings as `runMode`. The field is optional and absent means live, so a record
// from before the choice existed needs no migration; batch mode is in force only while the
// provider has batch jobs.

#include <string_view>

namespace quillmark::state {

inline constexpr const char* kRunModeField = "runMode";
inline constexpr std::string_view kLiveRunMode = "live";
inline constexpr std::string_view kBatchRunMode = "batch";

inline bool isRunMode(std::string_view mode) { return mode == kLiveRunMode || mode == kBatchRunMode; }

}  // namespace quillmark::state
