#pragma once
// The registry of libraries, `library/folders.json` in the working folder:
// {"folders": [LibraryFolder, ...]} in registration order.
//
// A registry that cannot be read is an error, never an empty list: reading it as empty and
// saving the next change would silently drop every library. Callers that change the registry
// hold the registry lock around their read-modify-write, because every library shares the file.

#include "core/library/library_folder.hpp"
#include "core/platform/named_lock.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace quillmark::library {

// A missing file is an empty list. Throws util::Error (Format) "The Library list {path} could
// not be read ({reason}); it was left as it is." for a file that is not a registry, (Io) when
// it cannot be read.
std::vector<LibraryFolder> readRegistry(const std::filesystem::path& workingFolder);

// Replaces the file atomically (creating `library/`). Throws util::Error (Io).
void writeRegistry(const std::filesystem::path& workingFolder, const std::vector<LibraryFolder>& folders);

// Holds the named lock "quillmark-library-registry" while it lives, shared by every window and
// by quillmark-cli.
platform::NamedLockGuard lockRegistry();

// Reads the registry, lets `change` edit it and writes it back, all under the registry lock.
// Nothing is written when `change` returns false. Returns the list as left.
std::vector<LibraryFolder> changeRegistry(const std::filesystem::path& workingFolder,
                                          const std::function<bool(std::vector<LibraryFolder>&)>& change);

std::optional<LibraryFolder> findLibrary(const std::vector<LibraryFolder>& folders, const std::string& id);

}  // namespace quillmark::library
