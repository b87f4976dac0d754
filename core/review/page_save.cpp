/*
 * Routes an editor save either to the page's primary transcription or to one stored version, after
 * rejecting text that is not valid UTF-8. The primary path hands the text and positions to the
 * page store. The version path first checks the batch folder and takes the page lock. It then
 * resolves the version by exact id or unique prefix through findVersion, overwrites its text (and
 * its positions only when new ones are given) and writes it back.
 */
#include "core/review/page_save.hpp"

#include "core/storage/page_store.hpp"
#include "core/storage/versions.hpp"
#include "core/util/error.hpp"
#include "core/util/utf8.hpp"

namespace quillmark::review {
namespace {

constexpr const char* kPrimaryId = "primary";

// Records are JSON, which holds UTF-8 only; text from a file may be anything.
void checkUtf8(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    // nextCodePoint advances `position` itself, and the first code point it reports as invalid
    // rejects the whole text before anything is written.
    if (util::nextCodePoint(text, position) == util::kInvalidCodePoint) {
      throw util::Error(util::ErrorKind::Invalid, "The text is not valid UTF-8");
    }
  }
}

}  // namespace

bool isPrimary(const std::optional<std::string>& versionId) {
  return !versionId || versionId->empty() || *versionId == kPrimaryId;
}

storage::VersionRecord findVersion(const std::filesystem::path& batchFolder, const std::string& pageId,
                                   const std::string& versionId) {
  std::optional<storage::VersionRecord> found;
  int prefixMatches = 0;
  for (storage::VersionRecord& version : storage::listVersions(batchFolder, pageId)) {
    // An exact id returns at once, even when it is also the prefix of other ids.
    if (version.versionId == versionId) return version;
    // An empty id matches no prefix, so it ends in "not found" unless some version's id is itself
    // empty; with ids "ab12" and "ab34", the prefix "ab" counts two and is ambiguous.
    if (!versionId.empty() && version.versionId.starts_with(versionId)) {
      ++prefixMatches;
      found = std::move(version);
    }
  }
  if (prefixMatches > 1) throw util::Error(util::ErrorKind::Invalid, "Version " + versionId + " is ambiguous");
  if (!found) throw util::Error(util::ErrorKind::Invalid, "Version " + versionId + " not found");
  return *found;
}

SavedPage savePage(const std::filesystem::path& batchFolder, const PageSave& save) {
  checkUtf8(save.text);
  SavedPage saved;
  if (isPrimary(save.versionId)) {
    saved.record = storage::saveEditedTranscription(batchFolder, save.pageId, save.text, save.positions);
    saved.message = "Saved " + saved.record->fileName;
    return saved;
  }
  if (!std::filesystem::is_directory(batchFolder)) {
    throw util::Error(util::ErrorKind::Invalid, "Batch " + batchFolder.filename().string() + " not found");
  }
  // The lock object lives until the function returns, so it spans reading, changing and writing
  // the version.
  const auto lock = storage::lockPage(batchFolder, save.pageId);
  storage::VersionRecord version = findVersion(batchFolder, save.pageId, *save.versionId);
  version.transcription = save.text;
  // Without new positions the version keeps the ones it already had.
  if (save.positions) version.positions = save.positions;
  storage::saveVersion(batchFolder, version);
  saved.message = "Saved version: " + version.model;
  saved.version = std::move(version);
  return saved;
}

}  // namespace quillmark::review
