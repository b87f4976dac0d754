#pragma once
// Whole-file replacement that a crash cannot tear. The POSIX version lives in
// atomic_file.cpp; a Windows build replaces it with ReplaceFileW/MoveFileExW.

#include <filesystem>
#include <string_view>

namespace quillmark::platform {

// Writes `content` to `target` through a temporary file in the same folder, flushed to disk
// and then renamed over the old file. Throws util::Error (Io) naming the file on failure; the
// temporary file is removed then and the old file is untouched.
void writeFileAtomic(const std::filesystem::path& target, std::string_view content);

}  // namespace quillmark::platform
