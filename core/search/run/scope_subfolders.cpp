/*
 * Lists a library's direct subfolders for the scope picker, each with the PDF count from the
 * library's stored folder counts. It needs the granted library folder and returns an empty list
 * without it. The cache folder is dropped and the names are sorted in natural order.
 */
#include "core/search/run/scope_subfolders.hpp"

#include "core/library/folder_counts.hpp"
#include "core/library/library_access.hpp"
#include "core/library/library_paths.hpp"
#include "core/library/pdf_walk.hpp"
#include "core/util/natural_order.hpp"

#include <algorithm>

namespace quillmark::search {

std::vector<ScopeSubfolder> scopeSubfolders(const library::LibraryContext& context, const std::string& libraryId) {
  const auto root = library::LibraryAccess(context.database).grantedFolder(libraryId);
  if (!root) return {};
  std::vector<std::string> names = library::listSubfolders(*root);
  std::erase(names, std::string(library::kCacheFolderName));
  const util::NaturalOrder order;
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return order.less(a, b); });
  const auto counts = library::readFolderCounts(*root);
  std::vector<ScopeSubfolder> subfolders;
  for (std::string& name : names) {
    // The count stays unknown when there is no counts file, or when an incomplete count simply
    // lacks this folder.
    std::optional<std::int64_t> count;
    if (counts) {
      const auto found = counts->counts.find(name);
      if (found != counts->counts.end()) count = found->second;
      if (found == counts->counts.end() && counts->complete) count = 0;  // a whole count lists every folder with PDFs
    }
    subfolders.push_back({std::move(name), count});
  }
  return subfolders;
}

}  // namespace quillmark::search
