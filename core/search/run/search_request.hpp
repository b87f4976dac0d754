#pragma once
// A library search as the desktop app and quillmark-cli ask for it: the query and the scope
// (libraries, and within each the chosen subfolders), checked against the registry. Both
// callers hand their own input (bridge JSON, flags) to librarySearchRequest and never build a
// request themselves.

#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"

#include <map>
#include <string>
#include <vector>

namespace quillmark::search {

// The scope id of a search over several libraries.
inline constexpr const char* kAllLibraries = "__all__";

struct SearchScopeChoice {
  // Libraries by id or name, searched in registry order; empty or "__all__" alone: every library.
  std::vector<std::string> libraries;
  // Library id or name -> subfolders (paths inside the library) to search instead of the whole.
  std::map<std::string, std::vector<std::string>> subfolders;
};

struct ScopedLibrary {
  library::LibraryFolder folder;
  // Distinct, without leading or trailing slashes; empty: the whole library.
  std::vector<std::string> subfolders;
};

struct LibrarySearchRequest {
  std::string query;  // trimmed, at least as long as the language accepts
  std::vector<ScopedLibrary> libraries;  // in registry order, at least one
  // The library's id with one library, else "__all__".
  std::string scopeId() const;
  // Where the search looked, as its closing log line says it: "{K} libraries", or the library
  // name in quotes followed by "/{subfolder}" or " ({N} subfolders)".
  std::string whereText() const;
};

// Throws util::Error (Invalid) "Enter at least 3 characters" for a short query, "Select at least
// one library first." when the choice leaves no library, "No library "{key}"" for an unknown
// one. Choosing subfolders of a library chooses that library.
LibrarySearchRequest librarySearchRequest(const library::LibraryContext& context, const std::string& query,
                                          const SearchScopeChoice& scope);

// A subfolder as chosen, without leading and trailing slashes.
std::string trimmedSubfolder(const std::string& subfolder);

}  // namespace quillmark::search
