/*
 * Turns the queued documents into scheduled page work in queue order. It checks the page limit,
 * pause and cancel before each document, and cancel before each PDF page. WalkState keeps two
 * counts: pages scheduled, which the limit is measured against, and items yielded, which raise the
 * session's total. A PDF that fails to open counts as an item but schedules no page.
 */
#include "core/processing/live_walk.hpp"

#include "core/processing/run_ending.hpp"

#include <algorithm>
#include <limits>

namespace quillmark::processing {
namespace {

struct WalkState {
  int produced = 0;  // pages scheduled, for the page limit
  int counted = 0;   // items yielded, failure markers included
};

SourceIdentity identityOf(const images::QueueFile& file) {
  return {file.name, static_cast<long long>(file.size), file.lastModified};
}

// The page limit is tested first, so a reached limit stops the walk without waiting through a
// pause. A false result from waitWhilePaused also ends it.
bool shouldStop(RunSession& session, const LiveRunRequest& request, const WalkState& walk) {
  if (request.pageLimit && walk.produced >= *request.pageLimit) return true;
  if (!session.waitWhilePaused(request.services.pauseStep)) return true;
  return session.cancelRequested();
}

void countItem(RunSession& session, WalkState& walk) {
  ++walk.counted;
  session.raiseTotal(walk.counted);
}

// Every page the document was to give fails with it, so the failures and the completed pages
// add up to the total when the run ends.
void failPdf(RunParts& parts, const images::QueueFile& file, const std::string& message, int remaining) {
  parts.batcher().addLog(error("Failed to extract PDF: " + message));
  parts.batcher().addQueueChange({file.id, {{"status", "error"}, {"error", message}}});
  parts.saver().updateFileStatus(file.id, "error", message);
  const storage::BatchManifest manifest = parts.saver().getManifest();
  const auto entry = std::find_if(manifest.files.begin(), manifest.files.end(),
                                  [&](const storage::ManifestFile& candidate) { return candidate.id == file.id; });
  // Example: with a limit of 10 and 7 pages scheduled, remaining is 3, so a 5-page PDF adds 3
  // failures. With no limit, all 5 count. A file missing from the manifest counts 1.
  parts.batcher().addFailure(std::min(entry == manifest.files.end() ? 1 : documentPages(*entry), remaining));
}

// Returns false when the walk must stop (cancel).
bool walkPdf(RunSession& session, const LiveRunRequest& request, RunParts& parts, const images::QueueFile& file,
             WalkState& walk) {
  parts.batcher().addLog(info("Extracting pages from " + file.name + "..."));
  std::shared_ptr<SharedPdf> pdf;
  try {
    pdf = SharedPdf::open(file.path, session.runToken());
  } catch (const std::exception& failure) {
    // A failure seen after cancel is not reported as a PDF error, and the item is not counted; the
    // walk just stops.
    if (session.cancelRequested()) return false;
    const int remaining = request.pageLimit ? *request.pageLimit - walk.produced : std::numeric_limits<int>::max();
    failPdf(parts, file, failure.what(), remaining);
    countItem(session, walk);
    return true;
  }
  int pages = pdf->pageCount();
  // Example: with a limit of 10 and 7 pages produced, a 20-page PDF is cut to 3 tasks.
  if (request.pageLimit) pages = std::min(pages, *request.pageLimit - walk.produced);
  // The real page count reaches the queue and the manifest only on unlimited runs.
  if (!request.pageLimit) {
    parts.batcher().addQueueChange({file.id, {{"pageCount", pdf->pageCount()}}});
    parts.saver().setPageCount(file.id, pdf->pageCount());
  }
  parts.batcher().addLog(success("Extracted " + std::to_string(pages) + " pages from " + file.name));
  for (images::PageTask& task : images::pageTasksFor(file, pages)) {
    if (session.cancelRequested()) return false;
    countItem(session, walk);
    ++walk.produced;
    // Every task shares the one open PDF through its shared_ptr, so each document is opened once.
    parts.schedulePage({std::move(task), pdf, identityOf(file), std::nullopt, std::nullopt});
  }
  return true;
}

}  // namespace

// Example: a 3-page PDF and one image give 4; with a limit of 2 the total is 2.
int plannedPageTotal(const storage::BatchManifest& manifest, std::optional<int> pageLimit) {
  int total = 0;
  for (const storage::ManifestFile& file : manifest.files) total += documentPages(file);
  return pageLimit ? std::min(total, *pageLimit) : total;
}

void walkQueue(RunSession& session, const LiveRunRequest& request, RunParts& parts) {
  WalkState walk;
  for (const images::QueueFile& file : request.queue) {
    if (shouldStop(session, request, walk)) break;
    if (file.type == images::FileKind::Pdf) {
      if (!walkPdf(session, request, parts, file, walk)) break;
      continue;
    }
    // An image gets no cancel check of its own; the check before the next document covers it.
    for (images::PageTask& task : images::pageTasksFor(file, 1)) {
      countItem(session, walk);
      ++walk.produced;
      parts.schedulePage({std::move(task), nullptr, identityOf(file), std::nullopt, std::nullopt});
    }
  }
  // Logged whether the cancel stopped the walk or arrived after it had ended.
  if (session.cancelRequested()) session.log(warning("Processing cancelled by user"));
}

}  // namespace quillmark::processing
