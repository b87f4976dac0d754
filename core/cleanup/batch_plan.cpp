/*
 * Builds the list of pages a batch clean-up will send. Each chosen file's text layer is read;
 * blank pages, and already-cleaned pages when asked, are dropped, and the rest are kept with their
 * character counts for the estimate and the live run. Reading a file also refreshes the shared
 * search index entry for it, and the index is written back once at the end if any entry changed. A
 * file that cannot be read is reported through the callbacks and left out, while a cancellation
 * aborts the whole plan.
 */
#include "core/cleanup/batch_plan.hpp"

#include "core/library/document_text_access.hpp"
#include "core/library/search_index.hpp"
#include "core/util/error.hpp"

namespace quillmark::cleanup {
namespace {

bool alreadyCleaned(const CleanupListing& listing, const std::string& docHash, int page) {
  // The listing maps a document hash to the page numbers that already have clean-ups.
  const auto found = listing.find(docHash);
  return found != listing.end() && found->second.contains(page);
}

CleanupPlan planOf(const library::DocumentText& document, const std::string& relativePath) {
  CleanupPlan plan;
  const auto slash = relativePath.find_last_of('/');
  // The name is what follows the last '/': "a/b/c.pdf" gives "c.pdf", and a path without '/' is
  // its own name.
  plan.name = slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
  plan.relativePath = relativePath;
  plan.size = document.size;
  plan.lastModified = document.lastModified;
  plan.docHash = document.docHash;
  return plan;
}

// Puts the entry of a document read afresh in place of the index's entry for it, as a build
// would, so the browser and searches count the same pages; a document the index does not list
// yet is left to the next build. Whether it changed.
bool refreshIndexEntry(library::LibraryIndex& index, const library::DocumentText& document) {
  const auto entry = index.find(document.docHash);
  // put runs only when the index already lists the document, because && short-circuits on a
  // missing entry.
  return entry && index.put(library::indexEntryOf(document));
}

}  // namespace

std::string countingText(std::size_t done, std::size_t total) {
  return "Counting pages\u2026 " + std::to_string(done) + " of " + std::to_string(total) + " files";
}

PlanSummary planCleanup(const library::LibraryContext& context, const library::LibraryFolder& library,
                        const std::filesystem::path& root, const std::vector<std::string>& files, bool skipCleaned,
                        const PlanCallbacks& callbacks, std::stop_token stop) {
  PlanSummary summary;
  summary.filesChosen = files.size();
  const LibraryCleanups cleanups(context, library.id);
  // Without skipCleaned the listing is empty and is never consulted.
  const CleanupListing listing = skipCleaned ? cleanupListing(cleanups.places(), library.id) : CleanupListing{};
  const library::CachePlace place{context.workingFolder, library.id, root};
  const auto index = library::IndexCache::shared().get(library.id, root);
  bool indexChanged = false;
  std::size_t done = 0;
  for (const std::string& relativePath : files) {
    // Cancellation throws instead of returning a partial summary.
    if (stop.stop_requested()) throw util::CancelledError();
    try {
      const library::DocumentText document = library::documentTextForViewing(place, relativePath, false, stop);
      if (refreshIndexEntry(*index, document)) indexChanged = true;
      CleanupPlan plan = planOf(document, relativePath);
      // Every page counts here, blank and cleaned ones too, so the live run can derive how many
      // were skipped.
      summary.pagesInFiles += static_cast<long long>(document.pages.size());
      for (const library::PageText& page : document.pages) {
        if (library::isBlankText(page.text)) continue;
        if (skipCleaned && alreadyCleaned(listing, document.docHash, page.pageNumber)) continue;
        plan.pages.push_back({page.pageNumber, page.text.size()});
      }
      summary.pagesTotal += static_cast<long long>(plan.pages.size());
      // A file left with no pages gets no plan but still counts in filesChosen.
      if (!plan.pages.empty()) summary.plans.push_back(std::move(plan));
    } catch (const util::CancelledError&) {
      throw;
    } catch (const std::exception& failure) {
      if (callbacks.pageError) {
        // The failure is reported with 0 for the page, and the file is left out of the plan.
        callbacks.pageError(relativePath, 0, std::string("Could not read its text layer: ") + failure.what());
      }
    }
    // Progress advances after every file, failed ones included, so done reaches the total.
    if (callbacks.progress) callbacks.progress(++done, files.size());
  }
  if (indexChanged) {
    try {
      // Written once, after all files, and only if some entry changed.
      index->write(root);
    } catch (const util::Error&) {
      // The index is a cache: the next build writes it again.
    }
  }
  return summary;
}

}  // namespace quillmark::cleanup
