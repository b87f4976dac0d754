#pragma once
// What a resume has left to do in a batch, and which file of the scanned source folder each
// outstanding document is.

#include "core/images/folder_scan.hpp"
#include "core/storage/records.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillmark::processing {

struct OutstandingDocument {
  storage::ManifestFile file;
  std::vector<int> missingPages;  // a PDF with a known page count: the pages without a record
  int pagesToDo = 1;              // missing pages of a PDF with a known count, else 1
  std::optional<images::ScannedFile> source;
};

// Files marked "pending" or "error", and PDFs with pages missing, in manifest order. An image
// whose page record exists is done whatever the manifest says.
std::vector<OutstandingDocument> outstandingDocuments(const storage::BatchManifest& manifest,
                                                      const std::set<std::string>& pageIds);

// The scanned file whose relative path is `originalName`, else the only one with that name;
// std::nullopt when none, or when several share the name and none has that path.
std::optional<images::ScannedFile> matchScannedFile(const std::string& originalName,
                                                    const std::vector<images::ScannedFile>& scanned);

}  // namespace quillmark::processing
