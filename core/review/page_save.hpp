#pragma once
// The editor's save of one page. Every save names the page (and the version, when one is
// shown) it was captured from, so a save that runs after the user has moved on, as autosave
// does when the page changes, still lands on the page the text belongs to.

#include "core/storage/records.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::review {

struct PageSave {
  std::string pageId;
  std::optional<std::string> versionId;  // none or "primary": the page's own transcription
  std::string text;
  std::optional<storage::Json> positions;  // the line-box record changed by hand, when there is one
};

struct SavedPage {
  std::optional<storage::TranscriptionRecord> record;  // the primary was saved
  std::optional<storage::VersionRecord> version;       // a version was saved
  std::string message;  // "Saved {file name}" or "Saved version: {model}"
};

// Saves under the page lock: a version's record gets the text (and positions); the primary
// gets them with `editedAt`. Throws util::Error (Invalid) "Batch {id} not found",
// "Transcription {page id} not found", "Version {id} not found" or "The text is not valid
// UTF-8", (Io) when writing fails.
SavedPage savePage(const std::filesystem::path& batchFolder, const PageSave& save);

// The version of a page with that id, or the only one whose id starts with it (so a terminal
// user may type the first characters). Throws util::Error (Invalid) "Version {id} not found",
// or "Version {id} is ambiguous" for a prefix shared by several.
storage::VersionRecord findVersion(const std::filesystem::path& batchFolder, const std::string& pageId,
                                   const std::string& versionId);

bool isPrimary(const std::optional<std::string>& versionId);

}  // namespace quillmark::review
