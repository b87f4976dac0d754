/*
 * Builds every path inside a working folder from fixed names. Each id that becomes a file name is
 * checked first, so a bad id throws before any path exists.
 */
#include "core/storage/layout.hpp"

#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::storage {
namespace {

bool isSafeFileNamePart(const std::string& text) {
  if (text.empty() || text == "." || text == "..") return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    // Only separators and characters below 0x20 are refused. Other characters, such as ':' or
    // spaces, pass.
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
}

}  // namespace

void checkBatchId(const std::string& batchId) {
  if (!isSafeFileNamePart(batchId)) {
    throw util::Error(util::ErrorKind::Invalid, "Invalid batch id \"" + batchId + "\"");
  }
}

void checkPageId(const std::string& pageId) {
  if (!isSafeFileNamePart(pageId)) {
    throw util::Error(util::ErrorKind::Invalid, "Invalid page id \"" + pageId + "\"");
  }
}

std::filesystem::path batchesFolder(const std::filesystem::path& workingFolder) {
  return workingFolder / kBatchesFolderName;
}

std::filesystem::path batchFolder(const std::filesystem::path& workingFolder, const std::string& batchId) {
  checkBatchId(batchId);
  return batchesFolder(workingFolder) / batchId;
}

std::filesystem::path transcriptionFile(const std::filesystem::path& batchFolder, const std::string& pageId) {
  checkPageId(pageId);
  // For example, page "p1" gives {batch}/transcriptions/p1.json.
  return batchFolder / kTranscriptionsFolderName / (pageId + kJsonExtension);
}

std::filesystem::path versionFile(const std::filesystem::path& batchFolder, const std::string& pageId,
                                  const std::string& versionId) {
  checkPageId(pageId);
  checkPageId(versionId);
  // The version id follows the same rules as a page id. For example, "p1" and "v2" give
  // versions/p1_v2.json.
  return batchFolder / kVersionsFolderName / (pageId + "_" + versionId + kJsonExtension);
}

}  // namespace quillmark::storage
