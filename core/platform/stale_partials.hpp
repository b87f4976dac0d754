#pragma once
// Files written beside their final name and renamed when complete ("partials"). A process
// killed mid-write leaves its partial behind; the next save into the same folder removes such
// leftovers of ours, and nothing else.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace quillmark::platform {

// A partial untouched this long belongs to no save still running: a running save writes its
// partial continuously until it renames it.
inline constexpr std::chrono::minutes kStalePartialAge{60};

// Removes from `folder` (not below it) every regular file whose name `ours` accepts and that
// was last written before `now` minus kStalePartialAge. Failures are ignored: a leftover that
// cannot be removed harms nothing. Returns how many went.
int removeStalePartials(const std::filesystem::path& folder, const std::function<bool(const std::string&)>& ours,
                        std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

}  // namespace quillmark::platform
