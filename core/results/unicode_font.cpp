/*
 * Finds the DejaVu font file for each PDF font style by walking a list of candidate folders built
 * from environment variables, and remembers each hit for the rest of the process. unicodeFontFile
 * maps the style to a file name, then, under one mutex, looks in its cache and, when nothing was
 * found yet, runs search. search tries each folder from fontFolders in order through findBelow. A
 * style that was not found is searched again on the next call rather than cached as missing, and
 * each failed lookup becomes a util::Error.
 */
#include "core/results/unicode_font.hpp"

#include "core/util/error.hpp"

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::results {
namespace {

namespace fs = std::filesystem;

// How deep below a font folder to look: Debian keeps DejaVu in truetype/dejavu/, other
// systems one level higher or lower.
constexpr int kSearchDepth = 3;

const char* fileNameOf(FontStyle style) {
  switch (style) {
    case FontStyle::Sans: return "DejaVuSans.ttf";
    case FontStyle::SansBold: return "DejaVuSans-Bold.ttf";
    case FontStyle::Serif: return "DejaVuSerif.ttf";
    case FontStyle::SerifBold: return "DejaVuSerif-Bold.ttf";
  }
  return "";
}

std::vector<fs::path> fontFolders() {
  std::vector<fs::path> folders;
  if (const char* own = std::getenv("QUILLMARK_FONT_DIR"); own && *own) folders.emplace_back(own);
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
  // Splits on ':' and skips empty pieces, so "/a::/b:" gives /a/fonts and /b/fonts. The loop runs
  // while start <= size so that a last piece without a trailing colon is read; once start equals
  // size, find returns npos, end clamps to size and start moves past it.
  for (size_t start = 0; start <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    if (end > start) folders.push_back(fs::path(dirs.substr(start, end - start)) / "fonts");
    start = end + 1;
  }
  if (const char* home = std::getenv("HOME"); home && *home) folders.push_back(fs::path(home) / ".local/share/fonts");
  return folders;
}

std::optional<fs::path> findBelow(const fs::path& folder, const std::string& fileName) {
  std::error_code error;
  // A file directly in the folder is taken before any walk. Any filesystem error ends the walk
  // quietly, so an unreadable folder just yields nothing.
  if (fs::is_regular_file(folder / fileName, error)) return folder / fileName;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    // Directories at depth kSearchDepth are listed but not entered, so files down to that depth
    // below the folder are checked.
    if (it.depth() >= kSearchDepth) it.disable_recursion_pending();
    if (it->path().filename() == fileName && it->is_regular_file(error)) return it->path();
  }
  return std::nullopt;
}

std::optional<fs::path> search(const std::string& fileName) {
  for (const fs::path& folder : fontFolders()) {
    if (auto found = findBelow(folder, fileName)) return found;
  }
  return std::nullopt;
}

}  // namespace

fs::path unicodeFontFile(FontStyle style) {
  static std::mutex mutex;
  static std::map<FontStyle, std::optional<fs::path>> found;
  const std::string fileName = fileNameOf(style);
  std::lock_guard lock(mutex);
  auto entry = found.find(style);
  // A nullopt entry means an earlier search failed; it is replaced by a fresh search, so a font
  // installed while the process runs is found on a later call.
  if (entry == found.end() || !entry->second) entry = found.insert_or_assign(style, search(fileName)).first;
  if (!entry->second) {
    throw util::Error(util::ErrorKind::Io,
                      "The PDF needs the font " + fileName +
                          " for characters the standard PDF fonts cannot show, and it was not found "
                          "(install the DejaVu fonts, package fonts-dejavu-core)");
  }
  return *entry->second;
}

}  // namespace quillmark::results
