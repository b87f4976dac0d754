#pragma once
// Extra model results of a page ("versions"), stored beside the page's own record. Deleting
// a version and promoting one to the page's text are read-modify-writes under the page lock.

#include "core/storage/records.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark::storage {

// Writes versions/{page id}_{version id}.json, creating the folder. Throws util::Error (Io).
void saveVersion(const std::filesystem::path& batchFolder, const VersionRecord& version);

// The page's versions, newest `timestamp` first; empty when there are none or the folder cannot
// be read.
std::vector<VersionRecord> listVersions(const std::filesystem::path& batchFolder, const std::string& pageId);

// Removes a version. When it was the only place the page's image edits were kept, they are
// copied into the page's record first.
void deleteVersion(const std::filesystem::path& batchFolder, const std::string& pageId, const std::string& versionId,
                   const std::vector<ManifestFile>& files);

// Makes `version` the page's text (model, provider, cost, positions, stoppedEarly, text, and a
// fresh timestamp), keeping the page's edits. The text it replaces is first kept as a version of
// its own unless an identical version already exists, so nothing the user had is lost. Starts
// from the stored record, or from `current` when none is stored. Returns the new record.
TranscriptionRecord setVersionAsPrimary(const std::filesystem::path& batchFolder,
                                        const std::vector<ManifestFile>& files, const TranscriptionRecord& current,
                                        const VersionRecord& version);

}  // namespace quillmark::storage
