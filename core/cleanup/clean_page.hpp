#pragma once
// Cleaning one library page with the user's AI provider: the page's OCR text with a picture of
// the page, or, for a large newspaper page, its column parts four at a time, joined back into
// one text. Nothing here stores anything: a page that fails in any part fails whole, and the
// caller sees what the requests made for it cost.

#include "core/cleanup/page_parts.hpp"
#include "core/engine/cleanup_page.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::cleanup {

constexpr size_t kSplitTextLength = 35'000;  // OCR characters from which a page is cut into parts
constexpr int kPartWorkers = 4;              // parts cleaned at the same time
constexpr int kPageImageDpi = 300;           // a page sent whole: longest side at most 3,072 pixels

struct LibraryPageRequest {
  // The page's OCR text, the mode, provider, model, prompt and the caller's stop token.
  engine::CleanupPageRequest cleanup;
  std::optional<std::filesystem::path> pdf;  // the library file: needed in "text-image" mode
  int pageNumber = 1;
  bool byColumn = true;  // false for a page that holds an earlier transcription
};

struct LibraryPageResult {
  std::string cleanedText;
  std::string model;
  std::string provider;
  std::optional<double> cost;  // the sum of the known costs of every request made
  std::optional<int> pieces;   // the number of parts, when the page was split
};

// What is sent for a page in "text-image" mode: its parts with their images when it is a large
// page with a column grid, else the whole page's image; neither when it cannot be drawn.
struct PageImages {
  std::optional<std::vector<PagePart>> parts;
  std::optional<std::string> image;
};

// Opens the page of `request.pdf` and prepares it as cleanLibraryPage sends it. A page that
// cannot be drawn gives neither (the request refuses it in its own words); throws only
// util::CancelledError.
PageImages preparePageImages(const LibraryPageRequest& request);

// Whether the library was removed with its clean-ups, asked under the library's lock right
// before each request; it may be called from several threads at once.
using RemovedCheck = std::function<bool()>;

// Throws RemovedLibraryError (with the cost so far) when the library was removed, CleanupError
// "Part {i} of {n} of the page failed, so nothing was saved: {message}" with the summed cost
// when a part fails, util::Error "Failed to render page image" when a page to be sent with its
// image cannot be drawn, and whatever engine::cleanupPage throws for a page sent whole.
LibraryPageResult cleanLibraryPage(const RemovedCheck& removed, const LibraryPageRequest& request);

}  // namespace quillmark::cleanup
