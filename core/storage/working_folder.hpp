#pragma once
// The working folder: the one folder, chosen by the user, that holds every batch. Choosing it
// remembers it for every window and for quillmark-cli and makes sure its layout exists.

#include "core/storage/handle_store.hpp"

#include <filesystem>
#include <optional>

namespace quillmark::storage {

inline constexpr const char* kWorkingFolderVersion = "1.0.0";

// Makes `folder` the working folder: checks it can be read and written, remembers it under
// "workingDirectory", creates `batches` and writes `config.json` (`version`, `lastOpened` =
// now; an existing file keeps its other keys). Returns the absolute path. Throws util::Error
// (Invalid) for a folder that is missing or not writable, (Io) when a write fails.
std::filesystem::path selectWorkingFolder(HandleStore& handles, const std::filesystem::path& folder);

// The remembered working folder when it can still be read and written. A remembered folder
// that is gone or refused is forgotten. Never throws: a failure reads as no folder.
std::optional<std::filesystem::path> restoreWorkingFolder(HandleStore& handles);

// Forgets the working folder; nothing on disk changes.
void disconnectWorkingFolder(HandleStore& handles);

}  // namespace quillmark::storage
