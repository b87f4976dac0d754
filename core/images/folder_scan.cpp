/*
 * Walks a folder, optionally recursing, and collects accepted files with their size and
 * modification time, then sorts them in natural order. Scanner holds the root and the growing
 * FolderScan. scan lists one folder and hands each entry to visit, which either recurses with a
 * longer prefix or records the file. Errors are taken as error codes and become warnings, except
 * when the root itself cannot be opened. take moves the result out, so it belongs after the scan
 * has finished.
 */
#include "core/images/folder_scan.hpp"

#include "core/images/file_kind.hpp"
#include "core/util/natural_order.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace quillmark::images {
namespace {

namespace fs = std::filesystem;

// file_clock::to_sys converts filesystem time to system_clock, so the count starts at the Unix
// epoch.
std::int64_t millisecondsSinceEpoch(fs::file_time_type time) {
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

class Scanner {
public:
  Scanner(const fs::path& root, bool recursive) : root_(root), recursive_(recursive) {}

  void scan(const fs::path& folder, const std::string& prefix) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
      // Only the root throws; a failing subfolder becomes a warning under its relative prefix, and
      // the rest of the scan goes on.
      if (folder == root_) {
        throw util::Error(util::ErrorKind::Io,
                          "Could not read folder " + folder.string() + ": " + error.message());
      }
      result_.warnings.push_back("Skipped folder " + prefix + ": " + error.message());
      return;
    }
    // increment with an error code replaces ++ so that a listing failure mid-folder stops with a
    // warning instead of throwing.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
      if (error) {
        result_.warnings.push_back("Stopped listing " + folder.string() + ": " + error.message());
        break;
      }
      visit(*entries, prefix);
    }
  }

  FolderScan take() { return std::move(result_); }

private:
  void visit(const fs::directory_entry& entry, const std::string& prefix) {
    const std::string name = entry.path().filename().string();
    const std::string relativePath = prefix.empty() ? name : prefix + "/" + name;
    std::error_code error;
    // Links to folders are neither recursed into nor recorded, since is_regular_file below follows
    // the link and sees a folder.
    if (entry.is_directory(error) && !entry.is_symlink(error)) {
      if (recursive_) scan(entry.path(), relativePath);
      return;
    }
    // The name test comes first so entries with other extensions are never queried on disk.
    if (!classifyFileName(name) || !entry.is_regular_file(error)) return;
    ScannedFile file{entry.path(), name, relativePath, entry.file_size(error), 0};
    // The modification time is read only after file_size succeeded; a failure of either leaves
    // error set and skips the file.
    if (!error) file.lastModified = millisecondsSinceEpoch(entry.last_write_time(error));
    if (error) {
      result_.warnings.push_back("Skipped unreadable file " + relativePath + ": " + error.message());
      return;
    }
    result_.files.push_back(std::move(file));
  }

  fs::path root_;
  bool recursive_;
  FolderScan result_;
};

}  // namespace

FolderScan scanFolder(const fs::path& folder, bool recursive) {
  Scanner scanner(folder, recursive);
  scanner.scan(folder, "");
  FolderScan result = scanner.take();
  const util::NaturalOrder order;
  // Names repeat across subfolders; their relative paths keep the order stable.
  std::stable_sort(result.files.begin(), result.files.end(),
                   [&order](const ScannedFile& a, const ScannedFile& b) {
                     // Equal names, tested in both directions, fall back to the relative path; for
                     // example, a/p2.jpg sorts before b/p2.jpg.
                     if (order.less(a.name, b.name)) return true;
                     if (order.less(b.name, a.name)) return false;
                     return order.less(a.relativePath, b.relativePath);
                   });
  return result;
}

}  // namespace quillmark::images
