#pragma once
// The parts of a split page cleaned four at a time and joined back into one page.

#include "core/cleanup/clean_page.hpp"
#include "core/cleanup/page_parts.hpp"

#include <vector>

namespace quillmark::cleanup {

// Workers take the parts in order; the first failure stops the others from starting another
// part and aborts the requests still running (except when the library was removed: those
// answers are paid for already). Throws as cleanLibraryPage does.
LibraryPageResult cleanParts(const RemovedCheck& removed, const engine::CleanupPageRequest& page,
                             const std::vector<PagePart>& parts);

}  // namespace quillmark::cleanup
