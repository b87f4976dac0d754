#pragma once
// What the files on disk say about a batch. Page records are written the moment a page
// finishes while the manifest is saved only now and then, so completeness is derived from the
// records and the manifest's own counts are not trusted for it.

#include "core/storage/records.hpp"

#include <set>
#include <string>
#include <vector>

namespace quillmark::storage {

// Page numbers of a PDF with a known page count whose page record is absent; empty for other
// files.
std::vector<int> missingPages(const ManifestFile& file, const std::set<std::string>& pageIds);

// An image is complete when its page record exists; a PDF with a known count when all its pages
// have one; a PDF without a count only when page 1 has one and both the file and the batch were
// closed by a finalize.
bool isDocumentComplete(const ManifestFile& file, const std::set<std::string>& pageIds,
                        const std::string& batchStatus);

// The row of the batch list, with the status derived from the records on disk.
BatchSummary summarizeBatch(const BatchManifest& manifest, const std::set<std::string>& pageIds);

}  // namespace quillmark::storage
