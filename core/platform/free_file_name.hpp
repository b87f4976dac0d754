#pragma once
// Saving a finished file into a folder without ever replacing a file that is already there:
// the desktop app's saved downloads and quillmark-cli's exports take the next free name,
// "report.pdf", "report (2).pdf", "report (3).pdf"...

#include <filesystem>
#include <functional>
#include <string>

namespace quillmark::platform {

// `name` in `folder` when `taken` says it is free, else "{stem} ({n}).{ext}" (or "{stem} ({n})"
// without an extension) for the first n = 2, 3, ... that is.
std::filesystem::path freeFileName(const std::filesystem::path& folder, const std::string& name,
                                   const std::function<bool(const std::filesystem::path&)>& taken);

// Moves the finished `file` into `folder` under `name`, or the next free name when a file,
// folder or link of that name exists. The check and the move are one step (another process
// saving the same name at the same moment gets the next number), and across file systems the
// bytes are copied beside the destination first, so a half file never shows under the name.
// Partial copies that a save killed mid-copy left in `folder` are removed first (ours only,
// untouched for an hour). Returns the path written. Throws util::Error (Io) "Could not save
// {name}: {reason}"; `file` is left where it was then.
std::filesystem::path moveToFreeName(const std::filesystem::path& file, const std::filesystem::path& folder,
                                     const std::string& name);

}  // namespace quillmark::platform
