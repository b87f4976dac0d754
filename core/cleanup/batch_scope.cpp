/*
 * Gathers the relative paths a batch covers and names them. gatherScope walks each chosen folder's
 * PDFs and then adds the chosen files. A set removes duplicates, so a file found twice is taken
 * once, in the order first seen. A folder that is no longer a directory is skipped with a warning.
 * Progress is reported every kScopeProgressEvery files and once more at the end.
 */
#include "core/cleanup/batch_scope.hpp"

#include "core/library/pdf_walk.hpp"

#include <unordered_set>

namespace quillmark::cleanup {
namespace {

std::string lastStep(const std::string& path) {
  // A path with no slash is its own last step.
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string countOf(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool wholeLibrary(const ScopeRequest& request) {
  // A request with no files and only "" folders, or no folders at all, counts as the whole
  // library.
  if (!request.files.empty()) return false;
  for (const auto& folder : request.folders) {
    if (!folder.empty()) return false;
  }
  return true;
}

std::string selectionLabel(const ScopeRequest& request) {
  std::string folders;
  // Example: four folders give "4 folders". Folders "a/b" and "c" with 2 files give "b, c and 2
  // files".
  if (request.folders.size() > 3) {
    folders = countOf(request.folders.size(), "folder", "folders");
  } else {
    for (const auto& folder : request.folders) folders += (folders.empty() ? "" : ", ") + lastStep(folder);
  }
  const std::string files = request.files.empty() ? "" : countOf(request.files.size(), "file", "files");
  if (folders.empty()) return files;
  return files.empty() ? folders : folders + " and " + files;
}

}  // namespace

std::string scopeLabel(const std::string& libraryName, const ScopeRequest& request, std::size_t pdfCount) {
  std::string label;
  if (wholeLibrary(request)) {
    label = libraryName;
  } else if (request.folders.size() == 1 && request.files.empty()) {
    label = libraryName + " \u203a " + request.folders[0];
  } else if (request.folders.empty() && request.files.size() == 1) {
    // One file alone is named by its last step, with no PDF count.
    return lastStep(request.files[0]);
  } else {
    label = selectionLabel(request);
  }
  // Example: 3 files alone give "3 files". Folders "a" and "b" holding 40 PDFs give "a, b (40
  // PDFs)".
  if (!wholeLibrary(request) && request.folders.empty()) return label;
  return label + " (" + countOf(pdfCount, "PDF", "PDFs") + ")";
}

CleanupScope gatherScope(const std::filesystem::path& root, const std::string& libraryName,
                         const ScopeRequest& request, const ScopeCallbacks& callbacks, std::stop_token stop) {
  CleanupScope scope;
  std::unordered_set<std::string> seen;
  const auto take = [&](const std::string& relativePath) {
    if (!seen.insert(relativePath).second) return;
    scope.files.push_back(relativePath);
    if (callbacks.progress && scope.files.size() % kScopeProgressEvery == 0) callbacks.progress(scope.files.size());
  };
  std::vector<std::string> folders = request.folders;
  // An empty request walks from the library root.
  if (folders.empty() && request.files.empty()) folders.push_back("");
  for (const auto& folder : folders) {
    std::error_code failure;
    // The error_code overload makes an unreadable folder count as inaccessible instead of
    // throwing.
    if (!std::filesystem::is_directory(root / folder, failure)) {
      if (callbacks.warning) callbacks.warning("Folder \"" + folder + "\" is no longer accessible.");
      continue;
    }
    library::walkPdfs(root, [&](const library::WalkedPdf& pdf) { take(pdf.relativePath); },
                      {nullptr, callbacks.warning}, stop, folder);
  }
  // Chosen files are added as given, without checking that they exist.
  for (const auto& file : request.files) take(file);
  // The final count is always reported, even when it was just reported at a multiple of 250.
  if (callbacks.progress) callbacks.progress(static_cast<std::int64_t>(scope.files.size()));
  // The label counts the de-duplicated files.
  scope.label = scopeLabel(libraryName, request, scope.files.size());
  return scope;
}

}  // namespace quillmark::cleanup
