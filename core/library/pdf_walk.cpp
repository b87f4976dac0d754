/*
 * Walks a library folder depth first to find PDFs. It skips hidden entries, symbolic links to
 * folders, the root's cache folder and backup copies. Walker holds the callbacks and the count
 * shared by every folder in one walk. Each PDF found goes to the caller's visit; counted then
 * raises the count and reports progress every progressEvery finds, and finish reports the final
 * count. Within one folder, names that differ only in case or Unicode normalisation are visited
 * once, taking the first the listing yields. Unreadable folders and files become warnings, and a
 * stop throws CancelledError.
 */
#include "core/library/pdf_walk.hpp"

#include "core/library/library_paths.hpp"
#include "core/util/error.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <unordered_set>
#include <vector>

namespace quillmark::library {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPdfExtension = ".pdf";
constexpr std::string_view kBackupSuffix = ".bak.pdf";

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    // Only A to Z change, so the bytes of UTF-8 text pass through untouched.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The key two names share when they differ only in case or normalisation. ASCII names, the
// common case, need no ICU.
std::string duplicateKey(const std::string& name) {
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return lowerAscii(name);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
  // If the NFC instance cannot be obtained, the name is only lower-cased.
  if (U_SUCCESS(status)) text = nfc->normalize(text, status);
  text.toLower(icu::Locale::getRoot());
  std::string key;
  text.toUTF8String(key);
  return key;
}

std::string joinRelative(const std::string& parent, const std::string& name) {
  // Relative paths always use '/': joinRelative("a", "b.pdf") gives "a/b.pdf", and an empty parent
  // gives the name alone.
  return parent.empty() ? name : parent + "/" + name;
}

// One walk: the callbacks and counter shared by every folder it visits.
class Walker {
public:
  Walker(const WalkCallbacks& callbacks, std::stop_token stop, std::int64_t progressEvery)
      : callbacks_(callbacks), stop_(std::move(stop)), progressEvery_(progressEvery) {}

  void walk(const fs::path& folder, const std::string& relative, bool atRoot,
            const std::function<void(const fs::directory_entry&, const std::string&, const std::string&)>& onPdf) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    // A folder that cannot be opened is reported as a warning and skipped along with its contents.
    // The walk itself goes on.
    if (error) {
      warn("Could not open folder " + (relative.empty() ? folder.string() : relative) + ": " + error.message());
      return;
    }
    std::unordered_set<std::string> seenFiles;
    std::unordered_set<std::string> seenFolders;
    // An increment failure is stored in error. The loop ends, and the failure is reported as a
    // warning after the loop.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
      // Checked at every entry so that a stop ends even a very large folder promptly. The
      // exception unwinds the whole recursion.
      if (stop_.stop_requested()) throw util::CancelledError();
      const fs::directory_entry& entry = *entries;
      const std::string name = entry.path().filename().string();
      if (name.empty() || name.front() == '.') continue;
      std::error_code typeError;
      // Symbolic links to folders are not followed, which also keeps a link that loops back from
      // recursing without end.
      if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) {
        // The cache folder is skipped only at the top of the library. A deeper folder with the
        // same name is walked.
        if (atRoot && name == kCacheFolderName) continue;
        // A folder whose key matches one already walked here is skipped, together with its whole
        // subtree.
        if (!seenFolders.insert(duplicateKey(name)).second) continue;
        walk(entry.path(), joinRelative(relative, name), false, onPdf);
      } else if (isLibraryPdfName(name) && !entry.is_directory(typeError)) {
        if (!seenFiles.insert(duplicateKey(name)).second) continue;
        onPdf(entry, name, joinRelative(relative, name));
      }
    }
    if (error) warn("Could not read folder " + (relative.empty() ? folder.string() : relative) + ": " + error.message());
  }

  void counted() {
    ++found_;
    // With an interval of 100, a walk finding 250 PDFs reports 100 and 200 here, then 250 from
    // finish.
    if (found_ % progressEvery_ == 0 && callbacks_.progress) callbacks_.progress(found_);
  }
  void finish() const {
    if (callbacks_.progress) callbacks_.progress(found_);
  }
  void warn(const std::string& message) const {
    if (callbacks_.warning) callbacks_.warning(message);
  }
  std::int64_t found() const { return found_; }

private:
  const WalkCallbacks& callbacks_;
  std::stop_token stop_;
  std::int64_t progressEvery_;
  std::int64_t found_ = 0;
};

std::string trimSlashes(const std::string& text) {
  const auto first = text.find_first_not_of('/');
  if (first == std::string::npos) return {};
  // For example, "//a/b/" gives "a/b", and a text made only of slashes gives an empty string.
  return text.substr(first, text.find_last_not_of('/') - first + 1);
}

}  // namespace

bool isLibraryPdfName(const std::string& name) {
  const std::string lower = lowerAscii(name);
  return lower.ends_with(kPdfExtension) && !lower.ends_with(kBackupSuffix);
}

std::int64_t modificationTimeMs(fs::file_time_type time) {
  // Converts the file clock to the system clock, whose epoch is the Unix epoch, then counts whole
  // milliseconds.
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}

std::int64_t walkPdfs(const fs::path& root, const std::function<void(const WalkedPdf&)>& visit,
                      const WalkCallbacks& callbacks, std::stop_token stop, const std::string& startSubpath) {
  Walker walker(callbacks, std::move(stop), kWalkProgressEvery);
  const std::string start = trimSlashes(startSubpath);
  // The start subpath is relative to root. An empty start walks the whole library.
  const fs::path folder = start.empty() ? root : root / fs::path(start);
  std::error_code error;
  // A start that is not a folder, or that cannot be checked, walks nothing. Progress still reports
  // 0, and the call returns 0.
  if (fs::is_directory(folder, error)) {
    // atRoot holds only when the start is empty, so the cache folder is skipped only when walking
    // from the library's top.
    walker.walk(folder, start, start.empty(), [&](const fs::directory_entry& entry, const std::string& name,
                                                  const std::string& relative) {
      visit(WalkedPdf{name, relative, entry.path()});
      // The PDF is counted only after visit returns, so a visit that throws leaves it uncounted.
      walker.counted();
    });
  }
  walker.finish();
  return walker.found();
}

std::int64_t walkPdfsWithStats(const fs::path& root, const std::function<void(const WalkedPdfStats&)>& visit,
                               const WalkCallbacks& callbacks, std::stop_token stop) {
  Walker walker(callbacks, std::move(stop), kStatsWalkProgressEvery);
  walker.walk(root, {}, true, [&](const fs::directory_entry& entry, const std::string& name, const std::string& relative) {
    std::error_code error;
    const auto size = entry.file_size(error);
    // last_write_time is read only if file_size succeeded. Either failure warns and skips the
    // file, and the file is not counted.
    const auto time = error ? fs::file_time_type() : entry.last_write_time(error);
    if (error) {
      walker.warn("Could not open " + relative + ": " + error.message());
      return;
    }
    WalkedPdfStats pdf;
    pdf.name = name;
    pdf.relativePath = relative;
    pdf.path = entry.path();
    pdf.size = static_cast<std::int64_t>(size);
    pdf.lastModified = modificationTimeMs(time);
    visit(pdf);
    walker.counted();
  });
  walker.finish();
  return walker.found();
}

// Unlike the walk, this follows symbolic links to folders and keeps the cache folder. It stops
// without a warning at the first error, returning the names gathered so far.
std::vector<std::string> listSubfolders(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entries(folder, error); !error && entries != fs::directory_iterator();
       entries.increment(error)) {
    const std::string name = entries->path().filename().string();
    std::error_code typeError;
    if (!name.empty() && name.front() != '.' && entries->is_directory(typeError)) names.push_back(name);
  }
  return names;
}

}  // namespace quillmark::library
