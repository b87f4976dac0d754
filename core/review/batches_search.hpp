#pragma once
// The transcription search across every batch of a working folder (My Transcriptions' search
// box and `quillmark-cli batches --search`). Batches newest first, as the list shows them, and
// each batch's pages in display order, as the editor shows them; the search stops reading as
// soon as `limit` results are found. One batch's page texts are in memory at a time, without
// their pictures: the thumbnail of a page is read again only when the page matched, so
// 50,000 pages search in the memory of the largest batch.

#include "core/review/batch_search.hpp"

#include <filesystem>
#include <string_view>

namespace quillmark::review {

// Folders without a sound manifest (damaged, being made) are passed over: the editor could
// not open their results. Throws util::Error (Invalid) for a query the language cannot use.
TranscriptionSearch searchAllBatches(const std::filesystem::path& workingFolder, std::string_view query,
                                     std::size_t limit = kMaxSearchResults);

}  // namespace quillmark::review
