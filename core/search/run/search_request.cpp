/*
 * Turns a query and a scope choice into a checked request. Library keys are resolved by id or name
 * against the registry. Naming subfolders of a library also chooses that library. Chosen ids are
 * gathered in a set, then emitted in registry order, each with its distinct trimmed subfolders.
 * The query is checked first, and an empty result throws.
 */
#include "core/search/run/search_request.hpp"

#include "core/library/list_libraries.hpp"
#include "core/search/query_parser.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <set>

namespace quillmark::search {
namespace {

bool choosesAll(const std::vector<std::string>& keys) {
  return keys.empty() || (keys.size() == 1 && keys.front() == kAllLibraries);
}

// Keeps first occurrences in their order. Entries made only of slashes trim to empty and are
// dropped, so a list of nothing else leaves the library searched whole.
std::vector<std::string> distinctSubfolders(const std::vector<std::string>& chosen) {
  std::vector<std::string> kept;
  for (const std::string& subfolder : chosen) {
    std::string trimmed = trimmedSubfolder(subfolder);
    if (!trimmed.empty() && std::find(kept.begin(), kept.end(), trimmed) == kept.end()) kept.push_back(trimmed);
  }
  return kept;
}

}  // namespace

// Example: "//a/b/" has its first non-slash at 2 and its last at 4, giving substr(2, 3) = "a/b".
std::string trimmedSubfolder(const std::string& subfolder) {
  const auto first = subfolder.find_first_not_of('/');
  if (first == std::string::npos) return {};
  return subfolder.substr(first, subfolder.find_last_not_of('/') - first + 1);
}

std::string LibrarySearchRequest::scopeId() const {
  return libraries.size() == 1 ? libraries.front().folder.id : kAllLibraries;
}

std::string LibrarySearchRequest::whereText() const {
  if (libraries.size() != 1) {
    return std::to_string(libraries.size()) + (libraries.size() == 1 ? " library" : " libraries");
  }
  const ScopedLibrary& only = libraries.front();
  std::string where = only.folder.name;
  if (only.subfolders.size() == 1) where += "/" + only.subfolders.front();
  if (only.subfolders.size() > 1) where += " (" + std::to_string(only.subfolders.size()) + " subfolders)";
  return "\"" + where + "\"";
}

LibrarySearchRequest librarySearchRequest(const library::LibraryContext& context, const std::string& query,
                                          const SearchScopeChoice& scope) {
  // The query is checked before the registry is read, so a short query throws even when the scope
  // is also wrong.
  LibrarySearchRequest request{checkedQueryText(query), {}};
  const auto registered = library::listLibraries(context);
  std::set<std::string> chosen;
  if (choosesAll(scope.libraries)) {
    for (const auto& folder : registered) chosen.insert(folder.id);
  } else {
    for (const std::string& key : scope.libraries) chosen.insert(library::findLibraryByIdOrName(registered, key).id);
  }
  // Keyed by resolved id, so entries given by name and by id for one library merge into one list.
  std::map<std::string, std::vector<std::string>> subfolders;
  for (const auto& [key, list] : scope.subfolders) {
    const std::string id = library::findLibraryByIdOrName(registered, key).id;
    chosen.insert(id);
    auto& kept = subfolders[id];
    kept.insert(kept.end(), list.begin(), list.end());
  }
  for (const auto& folder : registered) {
    // Iterating the registry rather than the set gives the registry order. A chosen library
    // without subfolder entries gets an empty list, meaning the whole library.
    if (chosen.contains(folder.id)) request.libraries.push_back({folder, distinctSubfolders(subfolders[folder.id])});
  }
  if (request.libraries.empty()) {
    throw util::Error(util::ErrorKind::Invalid, "Select at least one library first.");
  }
  return request;
}

}  // namespace quillmark::search
