#pragma once
// Page records that cannot be read. A resume sends such a page again; before its fresh record
// takes the name, the damaged file is kept beside it as "{page id}.corrupt.json" (or
// "{page id}.corrupt-{n}.json"), since it may hold a hand-corrected text someone can still
// recover.

#include "core/storage/records.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark::storage {

struct KeptRecord {
  std::string fileName;  // the record's own name in `transcriptions`
  std::string keptName;  // the name it is kept under
  std::string reason;    // why it could not be read
};

// Whether `file` is such a kept copy; kept copies are never read as pages.
bool isKeptDamagedRecord(const std::filesystem::path& file);

struct CheckedRecords {
  std::vector<TranscriptionRecord> readable;  // as loadTranscriptions reads them
  std::vector<KeptRecord> kept;
};

// Reads every record of the batch once, renames each unreadable one to its kept name and says
// which, and hands back the readable ones. Throws util::Error (Io) when a rename fails, leaving
// that record where it was.
CheckedRecords keepDamagedRecords(const std::filesystem::path& batchFolder);

}  // namespace quillmark::storage
