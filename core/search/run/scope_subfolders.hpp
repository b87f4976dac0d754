#pragma once
// The subfolders the scope picker offers inside a library: its direct subfolders with the
// number of PDFs below each, as the last count or build left them.

#include "core/library/library_context.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::search {

struct ScopeSubfolder {
  std::string name;
  std::optional<std::int64_t> count;  // PDFs anywhere below it; unknown before a count
};

// Names not beginning with a dot, without the cache folder, in natural order ("2" before "10").
// Empty when the library folder cannot be read now: the picker never asks for access.
std::vector<ScopeSubfolder> scopeSubfolders(const library::LibraryContext& context, const std::string& libraryId);

}  // namespace quillmark::search
