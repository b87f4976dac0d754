#pragma once
// Whole-file replacement that a crash cannot tear. The POSIX version lives in
// atomic_file.cpp; a Windows build replaces it with ReplaceFileW/MoveFileExW.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::platform {

// Looks at a written temporary file before it takes the target's name; throws to refuse it.
using WrittenFileCheck = std::function<void(const std::filesystem::path& written)>;

// Writes `content` to `target` through a temporary file in the same folder, flushed to disk
// and then renamed over the old file. Throws util::Error (Io) naming the file on failure; the
// temporary file is removed then and the old file is untouched.
// `checkWritten`, when given, is called with the flushed temporary file before the rename and
// may throw to refuse it (a copy that must open before it may replace anything).
void writeFileAtomic(const std::filesystem::path& target, std::string_view content,
                     const WrittenFileCheck& checkWritten = {});

// The target's file name when `fileName` is one of writeFileAtomic's temporary files
// (".{target}.{uuid}.tmp"), which a process killed mid-write leaves behind; else std::nullopt.
std::optional<std::string> atomicTemporaryTarget(std::string_view fileName);

}  // namespace quillmark::platform
