#pragma once
// The partial files exports write beside their final name ("{name}.{ext}.part") and rename when
// complete. An export that was killed leaves its partial behind; the next export into the same
// folder removes such leftovers of ours, and nothing else.

#include "core/platform/stale_partials.hpp"

#include <filesystem>

namespace quillmark::results {

inline constexpr const char* kPartialSuffix = ".part";
using platform::kStalePartialAge;

// Removes from `folder` (not below it) every regular file named "{name}.pdf.part",
// ".csv.part", ".txt.part" or ".zip.part" last written before `now` minus kStalePartialAge.
int removeStalePartials(const std::filesystem::path& folder,
                        std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

}  // namespace quillmark::results
