#pragma once
// The working folder a verb acts on: --working-folder DIR, else the one remembered by
// `folder set` or the desktop app.

#include "cli/verb.hpp"

#include <filesystem>

namespace quillmark::cli {

// Throws util::Error (Invalid) when DIR is not a folder or no folder is remembered.
std::filesystem::path resolveWorkingFolder(const CommonOptions& options);

}  // namespace quillmark::cli
