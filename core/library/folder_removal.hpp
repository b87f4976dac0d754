#pragma once
// Removing a folder tree that another window, process or file indexer may be touching.

#include <filesystem>

namespace quillmark::library {

// Removes the folder and everything in it; a folder already gone counts as removed. Each
// attempt retries the removal after 0, 200, 500 and 1,000 ms while the file system reports the
// folder busy or changed, then checks 250 ms x attempt later that it is gone; after three
// attempts it throws util::Error (Io) "{folder} still present after 3 delete attempts; another
// tab or process may have the folder open". Other failures throw util::Error (Io) at once.
void removeFolderPatiently(const std::filesystem::path& folder);

// One removal retried while the file system reports the folder busy or changed. Throws
// util::Error (Io) on failure; a missing folder is fine.
void removeFolderOnce(const std::filesystem::path& folder);

}  // namespace quillmark::library
