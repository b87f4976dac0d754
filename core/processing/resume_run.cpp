/*
 * Resumes a saved batch by taking its run lock, removing half-written saves, planning, announcing
 * the counts, scheduling, waiting, retrying, finishing the parts and finalizing. Planning finds
 * the source folder, scans it, reads the page records that can be read, loads the manifest, lists
 * the outstanding documents and matches each to a scanned file. Each planning step logs its own
 * failure and gives std::nullopt. A change of the session's resume generation between slow steps
 * means a cancel overtook the resume. Images go out as single pages, and PDFs as limiter jobs that
 * open the file and schedule only the pages without a record.
 */
#include "core/processing/resume_run.hpp"

#include "core/images/folder_scan.hpp"
#include "core/processing/resume_matching.hpp"
#include "core/processing/run_ending.hpp"
#include "core/processing/run_lock.hpp"
#include "core/processing/run_parts.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/damaged_records.hpp"
#include "core/storage/half_written.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/source_folders.hpp"

#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::processing {
namespace {

// What planning hands on: the loaded batch, the fileId of every readable record (an image's file
// id or a PDF page's task id), and the outstanding documents in manifest order, each with its
// scanned source once matched.
struct ResumePlan {
  storage::LoadedBatch batch;
  std::set<std::string> pageIds;
  std::vector<OutstandingDocument> outstanding;
};

// The request's folder wins. Only without one, and when a handle store is given, is permission
// asked for the folder stored for the batch; with neither, the error is logged and std::nullopt
// returned.
std::optional<std::filesystem::path> sourceFolderOf(RunSession& session, const ResumeRequest& request) {
  std::optional<std::filesystem::path> folder = request.sourceFolder;
  if (!folder && request.services.handles) {
    folder = storage::requestSourceFolderPermission(*request.services.handles, request.batchId);
  }
  if (!folder) {
    session.log(error("Source directory not available. Please grant access when prompted or select the folder again."));
  }
  return folder;
}

std::optional<std::vector<images::ScannedFile>> scanSource(RunSession& session, const std::filesystem::path& folder) {
  session.log(info("Scanning source directory: " + folder.filename().string()));
  try {
    return images::scanFolder(folder, true).files;
  } catch (const std::exception& failure) {
    session.log(error(std::string("Failed to scan source directory: ") + failure.what()));
    return std::nullopt;
  }
}

// The batch with the page records that could be read, in the order loadBatch gives them.
std::optional<storage::LoadedBatch> loadSavedBatch(RunSession& session, const ResumeRequest& request,
                                                   std::vector<storage::TranscriptionRecord> records) {
  std::optional<storage::BatchManifest> manifest;
  try {
    manifest = storage::readManifest(*request.workingFolder, request.batchId);
  } catch (const util::Error& failure) {
    session.log(error(failure.what()));  // damaged since the resume began
    return std::nullopt;
  }
  if (!manifest) {
    session.log(error("Batch " + request.batchId + " not found"));
    return std::nullopt;
  }
  return storage::withPages(std::move(records), std::move(*manifest));
}

// A page record that cannot be read is sent again like a missing one; the damaged file is kept
// beside it first, since it may hold a corrected text that can still be recovered by hand.
// The readable records, read once here for the whole resume; std::nullopt (logged) on failure.
std::optional<std::vector<storage::TranscriptionRecord>> readSavedPages(RunSession& session,
                                                                       const std::filesystem::path& batchFolder) {
  try {
    storage::CheckedRecords checked = storage::keepDamagedRecords(batchFolder);
    for (const storage::KeptRecord& kept : checked.kept) {
      session.log(warning("Page record " + kept.fileName + " could not be read (" + kept.reason + "); kept it as " +
                          kept.keptName));
    }
    return std::move(checked.readable);
  } catch (const std::exception& failure) {
    session.log(error(failure.what()));
    return std::nullopt;
  }
}

// Steps up to the matching; std::nullopt (logged) when there is nothing to resume or the
// resume was overtaken by a cancel.
std::optional<ResumePlan> planResume(RunSession& session, const ResumeRequest& request, int generation) {
  // The generation was read before the lock was taken. Each check after a slow step (a permission
  // prompt, the scan, loading) stops a resume that a cancel has already overtaken, before anything
  // is announced.
  const auto overtaken = [&] { return session.resumeGeneration() != generation; };
  const auto folder = sourceFolderOf(session, request);
  if (!folder || overtaken()) return std::nullopt;
  const auto scanned = scanSource(session, *folder);
  if (!scanned || overtaken()) return std::nullopt;
  auto records = readSavedPages(session, storage::batchFolder(*request.workingFolder, request.batchId));
  if (!records) return std::nullopt;
  auto batch = loadSavedBatch(session, request, std::move(*records));
  if (!batch || overtaken()) return std::nullopt;
  ResumePlan plan{std::move(*batch), {}, {}};
  // Image records match their file id and PDF page records their page task id, so both kinds are
  // looked up in this one set.
  for (const auto& record : plan.batch.transcriptions) plan.pageIds.insert(record.fileId);
  plan.outstanding = outstandingDocuments(plan.batch.manifest, plan.pageIds);
  if (plan.outstanding.empty()) {
    session.log(info("No pending files to process"));
    return std::nullopt;
  }
  int matched = 0;
  // A document without a match stays in the plan with no source: its pages count as failed in
  // announceResume, and it is skipped with a warning when scheduling.
  for (OutstandingDocument& document : plan.outstanding) {
    document.source = matchScannedFile(document.file.originalName, *scanned);
    matched += document.source.has_value();
  }
  // Only a resume with no match at all stops. For example, 3 of 5 documents matched logs "Matched
  // 3/5 files" and goes on.
  if (matched == 0) {
    session.log(error("Could not match any pending files to source directory"));
    return std::nullopt;
  }
  session.log(info("Matched " + std::to_string(matched) + "/" + std::to_string(plan.outstanding.size()) + " files"));
  return plan;
}

void announceResume(RunSession& session, const ResumePlan& plan) {
  RunUpdate update;
  update.fields.currentBatch = plan.batch.manifest;
  update.clearResults = true;
  for (const auto& record : plan.batch.transcriptions) update.results.push_back(record);
  update.logs.push_back(stamped(info("Loaded " + std::to_string(plan.batch.transcriptions.size()) +
                                     " completed transcriptions")));
  update.logs.push_back(
      stamped(info("Resuming batch with " + std::to_string(plan.outstanding.size()) + " pending files")));
  session.publish(std::move(update));
  // Totals are in pages: saved records plus pages still to do, with an unmatched document's pages
  // failed from the start. For example, 10 records, an image, and an unmatched PDF missing 3 of
  // its known pages give total 14, completed 10 and failed 3.
  int toDo = 0;
  int unmatched = 0;
  for (const OutstandingDocument& document : plan.outstanding) {
    toDo += document.pagesToDo;
    if (!document.source) unmatched += document.pagesToDo;
  }
  const int saved = static_cast<int>(plan.pageIds.size());
  RunUpdate start;
  start.fields = runStartFields(plan.batch.manifest, saved + toDo, saved, unmatched);
  start.view = "processing";
  session.publish(std::move(start));
}

// Only called for a document with a matched source. The stored id, name and edits build its one
// page task, and the scanned file's name, size and modification time give the source identity.
PageWork imageWork(const OutstandingDocument& document) {
  images::QueueFile file;
  file.id = document.file.id;
  file.path = document.source->path;
  file.name = document.file.originalName;
  if (document.file.edits) {
    try {
      file.edits = images::editsFromJson(*document.file.edits);
    } catch (const std::exception&) {
      // A stored record this version cannot read: the page is sent as it is.
    }
  }
  images::PageTask task = images::pageTasksFor(file, 1).front();
  return {std::move(task), nullptr,
          {document.source->name, static_cast<long long>(document.source->size), document.source->lastModified},
          std::nullopt, std::nullopt};
}

// Gives the pages from 1 to the smaller of the stored and the real page count (the real one when
// none is stored) that have no record. For example, stored 5, a file that now has 4 pages, and
// pages 1 and 3 saved: sends 2 and 4.
std::vector<int> pagesToSend(const OutstandingDocument& document, int realCount, const std::set<std::string>& pageIds) {
  std::vector<int> pages;
  const int last = document.file.pageCount ? std::min(*document.file.pageCount, realCount) : realCount;
  for (int page = 1; page <= last; ++page) {
    if (!pageIds.contains(images::pdfPageTaskId(document.file.id, page))) pages.push_back(page);
  }
  return pages;
}

// Runs inside a limiter job, so that opening a PDF counts against the worker limit.
void openAndSchedulePdf(RunSession& session, RunParts& parts, const OutstandingDocument& document,
                        const std::set<std::string>& pageIds) {
  std::shared_ptr<SharedPdf> pdf;
  try {
    pdf = SharedPdf::open(document.source->path, session.runToken());
  } catch (const std::exception& failure) {
    // An open that fails because the run was cancelled is neither counted as a failure nor marked
    // as an error.
    if (session.cancelRequested()) return;
    parts.batcher().addLog(error("Failed to open " + document.file.originalName + ": " + failure.what()));
    parts.batcher().addFailure(document.pagesToDo);
    parts.saver().updateFileStatus(document.file.id, "error", failure.what());
    return;
  }
  const std::vector<int> pages = pagesToSend(document, pdf->pageCount(), pageIds);
  // A PDF with no stored count was counted as one page. Storing the real count and growing the
  // total by the pages to send minus one corrects that: 6 pages to send add 5, and none to send
  // removes the placeholder.
  if (!document.file.pageCount) {
    parts.saver().setPageCount(document.file.id, pdf->pageCount());
    session.growTotal(static_cast<int>(pages.size()) - 1);
  }
  const SourceIdentity source{document.source->name, static_cast<long long>(document.source->size),
                              document.source->lastModified};
  for (const int page : pages) {
    if (session.cancelRequested()) return;
    images::PageTask task{images::pdfPageTaskId(document.file.id, page),
                          document.file.originalName + " (Page " + std::to_string(page) + ")",
                          document.file.originalName, page, document.file.id, document.source->path, std::nullopt};
    parts.schedulePage({std::move(task), pdf, source, std::nullopt, std::nullopt}, false);
  }
}

void scheduleOutstanding(RunSession& session, RunParts& parts, const ResumePlan& plan) {
  for (const OutstandingDocument& document : plan.outstanding) {
    if (session.cancelRequested()) {
      session.log(warning("Processing cancelled by user"));
      return;
    }
    if (!document.source) {
      session.log(warning("Original file not available for " + document.file.originalName + ", skipping"));
    } else if (document.file.type == "pdf") {
      // The job captures the document and plan by reference. They live in resumeFromDisk's plan,
      // which outlives the parts because the jobs are waited for and the parts finished inside its
      // scope.
      parts.scheduleJob([&session, &parts, &document, &plan] {
        openAndSchedulePdf(session, parts, document, plan.pageIds);
      });
    } else {
      parts.schedulePage(imageWork(document));
    }
  }
}

void endResume(RunSession& session, const ResumeRequest& request, const ResumePlan& plan) {
  ProcessingStats stats = session.state().processingStats.value_or(ProcessingStats{});
  const double earlierCost = plan.batch.manifest.stats.totalCost.value_or(0);
  const double runCost = stats.totalCost;
  RunFields ended;
  ended.isProcessing = false;
  session.setFields(std::move(ended));
  const bool cancelled = session.cancelRequested();
  // A resume adds to what the batch had already cost rather than replacing it.
  const auto finalized = finalizeRun(session, *request.workingFolder, request.batchId, earlierCost + runCost,
                                     "Failed to finalize batch: ");
  if (finalized && !cancelled) session.log(success("Batch saved"));
  const int completed = stats.completed;
  // Unsaved pages count as failed, but never fewer than the finalized batch reports. For example,
  // total 14, completed 12 and a batch with 1 failed give 2.
  stats.failed = std::max(stats.total - completed, finalized ? finalized->stats.failed : 0);
  stats.endTime = nowMs();
  RunUpdate update;
  update.fields.processingStats = stats;
  update.fields.activeTask.clear();
  if (finalized) update.fields.currentBatch = *finalized;
  if (cancelled) {
    update.logs.push_back(stamped(info("Processing cancelled with " + std::to_string(completed) +
                                       " completed transcriptions.")));
    update.fields.cancelProcessing = false;
    // Completed started from the number of saved records in announceResume; with none, the view
    // goes back to the batch list instead of results.
    update.view = completed > 0 ? "results" : "batches";
  } else {
    update.view = "results";
    update.logs.push_back(stamped(success(completedLine(finalized ? *finalized : plan.batch.manifest, stats))));
  }
  session.publish(std::move(update));
}

// The batch's run lock, once the batch is known to exist and to be sound: a damaged folder
// (a copy whose manifest names its original, a link to another batch) would send its pages
// into another batch. std::nullopt, logged, when the resume cannot go on.
std::optional<RunLock> lockSavedBatch(RunSession& session, const ResumeRequest& request) {
  // Any exception from reading the manifest or taking the lock is logged and gives std::nullopt. A
  // null lock means another window or process holds it.
  try {
    if (!storage::readManifest(*request.workingFolder, request.batchId)) {
      session.log(error("Batch " + request.batchId + " not found"));
      return std::nullopt;
    }
    auto lock = RunLock::tryAcquire(*request.workingFolder, request.batchId);
    if (!lock) {
      session.log(error("Batch " + request.batchId + " is already being processed in another window or process"));
    }
    return lock;
  } catch (const std::exception& failure) {
    session.log(error(failure.what()));
    return std::nullopt;
  }
}

}  // namespace

void resumeFromDisk(RunSession& session, const ResumeRequest& request, const std::function<void(bool)>& started) {
  const int generation = session.resumeGeneration();
  if (!request.workingFolder) {
    session.log(error("No working directory available"));
    return;
  }
  const std::optional<RunLock> lock = lockSavedBatch(session, request);
  if (!lock) return;
  // Runs only once the lock is held, and under its file lock, so no other run is saving into the
  // folder while leftovers are removed.
  storage::removeHalfWrittenSaves(storage::batchFolder(*request.workingFolder, request.batchId), lock->fileLock());
  const std::optional<ResumePlan> plan = planResume(session, request, generation);
  if (!plan) return;
  started(true);
  announceResume(session, *plan);
  RunSetup setup{*request.workingFolder, plan->batch.manifest, request.provider.id, request.provider.settings,
                 request.threadCount,    request.linePositions, false, false};
  {
    RunParts parts(session, request.services, setup);
    try {
      scheduleOutstanding(session, parts, *plan);
      parts.waitForJobs();
      parts.runRetryPhase();
    } catch (const std::exception& failure) {
      session.log(error(std::string("Processing failed: ") + failure.what()));
    }
    parts.finish();
  }
  endResume(session, request, *plan);
}

}  // namespace quillmark::processing
