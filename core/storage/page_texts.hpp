#pragma once
// The page records of a batch as a search reads them: every field but the pictures. A search
// across every batch reads each record once and shows at most a few hundred of them, so it
// never parses a thumbnail (a JPEG as text, the bulk of most records) or a line-box record
// only to drop it; the thumbnail of a page that matched is read again when it is shown.

#include "core/storage/records.hpp"

#include <filesystem>
#include <functional>
#include <vector>

namespace quillmark::storage {

// The readable records of `transcriptions` without `thumbnail` and `positions`, in display
// order (sortForDisplay). A record that cannot be read is left out, as loadTranscriptions does.
std::vector<TranscriptionRecord> loadPageTexts(const std::filesystem::path& batchFolder);

// Hands each readable record of `transcriptions`, read so, to `take`, in no particular order.
void forEachPageText(const std::filesystem::path& batchFolder, const std::function<void(TranscriptionRecord&&)>& take);

// The pages of one PDF by page number, everything else by file name in natural order.
void sortForDisplay(std::vector<TranscriptionRecord>& records);

}  // namespace quillmark::storage
