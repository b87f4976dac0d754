#pragma once
// What a batch clean-up covers: the PDFs of the chosen folders (at any depth, in walk order)
// and the chosen files, each once, and the label records and messages name the scope by.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::cleanup {

// The gathering reports its count every this many PDFs.
inline constexpr std::int64_t kScopeProgressEvery = 250;

struct ScopeRequest {
  std::vector<std::string> folders;  // slash-separated paths inside the library; "" is the whole library
  std::vector<std::string> files;    // slash-separated paths inside the library
};

struct ScopeCallbacks {
  std::function<void(std::int64_t found)> progress;
  // "Folder "{path}" is no longer accessible." for a folder that is skipped.
  std::function<void(const std::string& message)> warning;
};

struct CleanupScope {
  std::vector<std::string> files;  // relative paths, each once
  std::string label;
};

// The label: with nothing chosen or only the whole library, the library's name; one folder
// alone, "{library} › {folder}"; else the folder names (up to three joined by ", ", else
// "{N} folders") and "{N} files", joined by " and "; one file alone, its name. With folders,
// " ({N} PDFs)" follows.
std::string scopeLabel(const std::string& libraryName, const ScopeRequest& request, std::size_t pdfCount);

// Walks the folders and adds the files, in that order; an empty request means the whole
// library. Throws util::CancelledError when `stop` fires.
CleanupScope gatherScope(const std::filesystem::path& root, const std::string& libraryName,
                         const ScopeRequest& request, const ScopeCallbacks& callbacks = {},
                         std::stop_token stop = {});

}  // namespace quillmark::cleanup
