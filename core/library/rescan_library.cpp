/*
 * Counts a library's PDFs with the streaming walk, collecting each PDF's docHash from its relative
 * path as it goes. It then stores the count in the library's registry record and logs the result.
 * For a rescan, the search index is reloaded from disk, entries whose hash was not collected are
 * removed, and the index is written back. Progress reaches the caller as one LibraryProgress whose
 * start time is fixed when counting begins.
 */
#include "core/library/rescan_library.hpp"

#include "core/library/add_library.hpp"
#include "core/library/build_search_cache.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/library_update.hpp"
#include "core/library/pdf_walk.hpp"
#include "core/library/search_index.hpp"
#include "core/util/error.hpp"

#include <unordered_set>

namespace quillmark::library {
namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

void dropVanished(const LibraryContext& context, const LibraryFolder& library, const std::filesystem::path& root,
                  const std::unordered_set<std::string>& present) {
  std::string loadError;
  // reload rather than get, so entries another process wrote since this one cached the index are
  // checked too.
  const auto index = IndexCache::shared().reload(library.id, root, &loadError);
  // A load error leaves the reloaded index empty, so the early return covers it as well as the
  // case where nothing was dropped. Example: index hashes {a, b, c} with present {a, c} removes b
  // and writes.
  if (!loadError.empty() || index->removeIf([&](const IndexEntry& entry) { return !present.contains(entry.docHash); }) == 0) {
    return;
  }
  try {
    index->write(root);
  } catch (const util::Error& error) {
    tell(context.log, processing::warning(std::string("Could not write search index: ") + error.what()));
  }
}

void storeCount(const LibraryContext& context, const LibraryFolder& library, std::int64_t count, CountReason reason) {
  try {
    updateLibrary(context.workingFolder, library.id, [count](LibraryFolder& folder) { folder.fileCount = count; });
  } catch (const util::Error& error) {
    // A rescan rethrows so the failure reaches its caller; after adding, the failure is only
    // logged.
    if (reason == CountReason::Rescan) throw;
    tell(context.log, processing::warning("Could not save count for " + quoted(library.name) + ": " + error.what()));
  }
}

}  // namespace

CountOutcome countLibrary(const LibraryContext& context, const LibraryFolder& library, const std::filesystem::path& root,
                          CountReason reason, const std::function<void(const LibraryProgress&)>& progress,
                          std::stop_token stop) {
  LibraryProgress shown;
  shown.startedAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  // publish is also the walk's progress callback, so the walk's counts reach the caller through
  // the same LibraryProgress.
  const auto publish = [&](std::int64_t found) {
    shown.enumerated = found;
    if (progress) progress(shown);
  };
  // Publishing 0 first shows the phase before the walk finds its first PDF.
  publish(0);
  std::unordered_set<std::string> present;
  CountOutcome outcome;
  try {
    outcome.count = walkPdfs(
        root, [&](const WalkedPdf& pdf) { present.insert(docHashOf(pdf.relativePath)); },
        {.progress = publish, .warning = [&](const std::string& message) { tell(context.log, processing::warning(message)); }},
        std::move(stop));
  } catch (const util::CancelledError&) {
    if (reason == CountReason::Rescan) tell(context.log, processing::info("Cancelled rescan of " + quoted(library.name) + "."));
    // A cancelled count stores nothing and leaves the index alone; an Added count cancels without
    // a log line. Errors other than cancellation propagate.
    return {0, true};
  }
  // The count is stored before the index is pruned, so a rescan whose store throws leaves the
  // index as it was.
  storeCount(context, library, outcome.count, reason);
  if (reason == CountReason::Rescan) {
    dropVanished(context, library, root, present);
    tell(context.log, processing::success("Rescanned " + quoted(library.name) + ": " + pdfCount(outcome.count)));
  } else {
    tell(context.log, processing::success(quoted(library.name) + " contains " + pdfCount(outcome.count) + "."));
  }
  return outcome;
}

}  // namespace quillmark::library
