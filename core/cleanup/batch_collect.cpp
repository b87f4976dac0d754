/*
 * Collects the results of library clean-ups sent to provider batch services and writes them into
 * the library. collectCleanupJobs holds the shared import lock and runs collectRecord for each
 * unfinished record whose library is not discarded. settleRecords then finishes the records whose
 * jobs are all imported, and their log lines are reported. RecordCollector asks each confirmed job
 * for its progress and results. Its apply step writes each answer into the stored record through
 * updateRemoteCleanups and saves cleaned pages, except where a newer clean-up exists.
 * dismissCleanupRecord removes a record and cancels its confirmed jobs that are not yet imported.
 */
#include "core/cleanup/batch_collect.hpp"

#include "core/cleanup/batch_record_file.hpp"
#include "core/cleanup/batch_results.hpp"
#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/library/document_cache.hpp"
#include "core/library/library_access.hpp"
#include "core/platform/named_lock.hpp"
#include "core/storage/iso_time.hpp"

#include <algorithm>
#include <cstdio>

namespace quillmark::cleanup {
namespace {

using jobs::JobService;
using jobs::RemoteJob;

// A save refused because the library was removed with its clean-ups: the record waits.
struct SaveRefused {};

// Four decimals: 1.5 prints as 1.5000.
std::string money(double dollars) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", dollars);
  return text;
}

bool sendAlive(const RemoteCleanupRecord& record) {
  // A held send lock for this record's id is read as its sender still running.
  return platform::NamedLocks::shared().isHeld(cleanupSendLockName(record.id));
}

// The request numbers of the job at `index`: jobs take the items in order, each as many as
// it has requests.
std::vector<long long> itemsOfJob(const RemoteCleanupRecord& record, std::size_t index) {
  // The requests of earlier jobs are summed first. With request counts 3, 2 and 4, index 2 skips 5
  // items and takes the next 4 in the items' iteration order. Negative counts count as 0.
  std::size_t skip = 0;
  for (std::size_t i = 0; i < index; ++i) skip += static_cast<std::size_t>(std::max(0, record.jobs[i].requestCount));
  std::vector<long long> numbers;
  auto item = record.items.begin();
  for (std::size_t i = 0; i < skip && item != record.items.end(); ++i) ++item;
  // Stops early if the items run out, so a count larger than what remains yields fewer numbers.
  for (int n = 0; n < record.jobs[index].requestCount && item != record.items.end(); ++n, ++item) {
    numbers.push_back(item->first);
  }
  return numbers;
}

// What came back for one job: its results, or why there are none.
struct JobHarvest {
  std::vector<jobs::ResultItem> results;
  std::optional<std::string> missing;  // the error of every request without a result
};

bool isLater(const std::string& time, const std::string& than) {
  const auto a = storage::parseIsoTime(time);
  const auto b = storage::parseIsoTime(than);
  // Compares the parsed times when both parse; otherwise it falls back to comparing the text.
  return a && b ? *a > *b : time > than;
}

class RecordCollector {
public:
  RecordCollector(const library::LibraryContext& context, const RemoteCleanupRecord& record, JobService& service)
      : context_(context), recordId_(record.id), libraryId_(record.libraryId), service_(service),
        cleanups_(context, record.libraryId) {}

  void collect(const RemoteCleanupRecord& snapshot) {
    for (std::size_t index = 0; index < snapshot.jobs.size(); ++index) {
      const RemoteJob& job = snapshot.jobs[index];
      // Imported jobs are skipped, so running collect again never applies a job twice.
      if (job.imported) continue;
      if (!job.confirmed()) {
        // An unconfirmed job is left alone only while its record is uploading and the sender is
        // alive. Otherwise every request of the job fails with the never-confirmed message.
        if (snapshot.uploading && sendAlive(snapshot)) continue;  // being submitted right now
        apply(job, index, {{}, std::string(kNeverConfirmedMessage)});
        continue;
      }
      // The job is removed from the service only after apply returns; if apply throws, the job
      // stays with the service.
      if (auto harvest = harvestJob(job)) {
        apply(job, index, *harvest);
        service_.remove(job);
      }
    }
  }

private:
  std::optional<JobHarvest> harvestJob(const RemoteJob& job) {
    JobHarvest harvest;
    try {
      const jobs::JobProgress progress = service_.progress(job);
      // A running job yields nothing this time and is asked again on a later collection.
      if (progress.state == jobs::JobState::Running) return std::nullopt;
      const jobs::ResultsFetch fetch =
          service_.results(job, [&harvest](const jobs::ResultItem& item) { harvest.results.push_back(item); });
      // A retryable fetch error becomes an exception. The catch below notes it and leaves the job
      // for later, instead of failing its requests.
      if (fetch.error && fetch.retryLater) throw util::Error(util::ErrorKind::Provider, *fetch.error);
      if (fetch.error) harvest.missing = *fetch.error;
      // Without a fetch error, a job that stopped in any state other than Ended names that state
      // as the reason for its missing results.
      if (!harvest.missing && progress.state != jobs::JobState::Ended) {
        harvest.missing = std::string("The provider job ") + jobs::jobStateName(progress.state);
      }
      // missing is always set because it applies only to requests that got no result. A job that
      // ended normally still needs a message for any request left unanswered.
      if (!harvest.missing) harvest.missing = "No result came back from the provider";
      return harvest;
    } catch (const std::exception& failure) {
      // Any exception, including the retryable error thrown above, is stored as the record's
      // lastError, and nothing of the job is applied.
      noteProblem(std::string("Could not collect results yet: ") + failure.what());
      return std::nullopt;
    }
  }

  void noteProblem(const std::string& message) {
    updateRemoteCleanups(context_.workingFolder, [&](std::vector<RemoteCleanupRecord>& all) {
      if (RemoteCleanupRecord* record = findRecord(all, recordId_)) record->lastError = message;
    });
  }

  void apply(const RemoteJob& job, std::size_t index, const JobHarvest& harvest) {
    updateRemoteCleanups(context_.workingFolder, [&](std::vector<RemoteCleanupRecord>& all) {
      RemoteCleanupRecord* record = findRecord(all, recordId_);
      // The record may have been dismissed or changed since the snapshot, so it is looked up again
      // inside the update and skipped if it is gone.
      if (!record || index >= record->jobs.size()) return;
      // Starts with every request number of the job. Each matched result strikes its number, and
      // the remaining numbers fail below with the missing message.
      std::vector<long long> unanswered = itemsOfJob(*record, index);
      for (const jobs::ResultItem& result : harvest.results) {
        const auto number = cleanupRequestNumber(result.customId);
        const auto item = number ? record->items.find(*number) : record->items.end();
        if (item == record->items.end()) continue;  // not one of ours
        std::erase(unanswered, *number);
        const ResultVerdict verdict = judgeResult(result, item->second, record->model,
                                                  [&] { return ocrTextOf(item->second); });
        decide(*record, job, assembleResult(*record, item->second, verdict, result.cost));
      }
      for (const long long number : unanswered) {
        // at() finds each number, because itemsOfJob took all of them from this record's items.
        const CleanupItem& item = record->items.at(number);
        decide(*record, job, assembleResult(*record, item, {std::nullopt, harvest.missing}, std::nullopt));
      }
      // The job is marked imported in the same update that records its pages, so a later collect
      // cannot apply it again.
      record->jobs[index].imported = true;
      record->updatedAt = storage::nowIso();
    });
  }

  std::optional<std::string> ocrTextOf(const CleanupItem& item) {
    const auto root = library::LibraryAccess(context_.database).grantedFolder(libraryId_);
    const auto document =
        library::readDocumentText({context_.workingFolder, libraryId_, root.value_or(std::filesystem::path())}, item.docHash);
    if (!document) return std::nullopt;
    for (const auto& page : document->pages) {
      // The first page with a matching number wins; no match, or no document, gives no text.
      if (page.pageNumber == item.pageNumber) return page.text;
    }
    return std::nullopt;
  }

  void decide(RemoteCleanupRecord& record, const RemoteJob& job, const std::optional<PageOutcome>& outcome) {
    // When assembleResult returns nothing, the item counts as neither cleaned nor failed.
    if (!outcome) return;
    if (outcome->error) {
      ++record.failed;
      record.lastError = *outcome->error;
      return;
    }
    const CleanupPlaces places = cleanups_.places();
    // A clean-up edited by hand, or made again, after the job was sent is newer than this answer.
    const auto existing = loadPageCleanup(places, outcome->docHash, outcome->pageNumber);
    // A page cleaned by hand after the job's submittedAt keeps its text and counts as keptNewer. A
    // page cleaned before that time is overwritten.
    if (existing && isLater(existing->createdAt, job.submittedAt)) {
      ++record.keptNewer;
      return;
    }
    CleanupRecord page;
    page.docHash = outcome->docHash;
    page.pageNumber = outcome->pageNumber;
    page.mode = record.mode;
    page.cleanedText = *outcome->text;
    page.model = record.model;
    page.provider = record.provider;
    page.createdAt = storage::nowIso();
    page.cost = outcome->cost;
    // A refused save throws SaveRefused out of the update. collectRecord catches it, and the rest
    // of this record's jobs are not collected in this pass.
    if (!saveCleanup(cleanups_, places, libraryId_, page, cleanups_.log())) throw SaveRefused{};
    ++record.cleaned;
  }

  const library::LibraryContext& context_;
  std::string recordId_;
  std::string libraryId_;
  JobService& service_;
  LibraryCleanups cleanups_;
};

bool collectable(const library::LibraryContext& context, const RemoteCleanupRecord& record) {
  // Finished records and records of a discarded library are skipped.
  if (record.finished()) return false;
  return !library::LibraryAccess(context.database).isDiscarded(record.libraryId);
}

void collectRecord(const library::LibraryContext& context, const RemoteCleanupRecord& record,
                   const jobs::ApiKeyLookup& keys, const jobs::JobServiceFactory& services) {
  const auto service = jobs::batchServiceOf(record.provider);
  // A provider without a batch service, or one without a stored key, is skipped; the record stays
  // waiting for a later collection.
  if (!service) return;
  const auto key = keys(*service);
  if (!key || key->empty()) return;
  const std::unique_ptr<JobService> jobs = services(*service, *key);
  try {
    // A snapshot of the record drives the loop, while each write looks the stored record up again
    // by id.
    RecordCollector(context, record, *jobs).collect(record);
  } catch (const SaveRefused&) {
    // The library was removed with its clean-ups meanwhile; nothing of this job was written.
  }
}

// Records left uploading by a sender that went away stop; records whose jobs are all in finish.
std::vector<std::string> settleRecords(const std::filesystem::path& workingFolder, std::vector<RemoteCleanupRecord>& out) {
  std::vector<std::string> finished;
  // Runs as one update after all collecting, so it sees the jobs marked imported above.
  out = updateRemoteCleanups(workingFolder, [&](std::vector<RemoteCleanupRecord>& all) {
    for (RemoteCleanupRecord& record : all) {
      if (record.finished()) continue;
      // An upload whose sender is gone is marked stopped. Its unconfirmed jobs are then failed by
      // a later collect, once uploading is false.
      if (record.uploading && !sendAlive(record)) {
        record.uploading = false;
        record.stopped = true;
      }
      const bool allIn = std::all_of(record.jobs.begin(), record.jobs.end(), [](const auto& job) { return job.imported; });
      if (record.uploading || !allIn) continue;
      // Once nothing is uploading and every job is imported, the remaining unfinished parts are
      // failed and the record gets its finish time.
      failUnfinishedParts(record);
      record.finishedAt = storage::nowIso();
      finished.push_back(record.id);
    }
  });
  return finished;
}

}  // namespace

processing::LogEntry backFromProviderLine(const RemoteCleanupRecord& record) {
  const auto service = jobs::batchServiceOf(record.provider);
  std::string line = "Library cleanup of " + record.label + " is back from " +
                     (service ? jobs::displayNameOf(*service) : record.provider) + ": " +
                     std::to_string(record.cleaned) + " pages cleaned";
  // With 40 cleaned, 2 failed and a cost of 0.12, the line ends "40 pages cleaned, 2 failed ·
  // $0.1200. Last failure: …" and is a warning. With no failures it ends in "." and is a success.
  if (record.failed > 0) line += ", " + std::to_string(record.failed) + " failed";
  line += " \u00b7 $" + money(record.costUsd);
  line += record.failed > 0 && record.lastError ? ". Last failure: " + *record.lastError : ".";
  return record.failed > 0 ? processing::warning(line) : processing::success(line);
}

CollectReport collectCleanupJobs(const library::LibraryContext& context, const jobs::ApiKeyLookup& keys,
                                 const jobs::JobServiceFactory& services) {
  CollectReport report;
  // Only one collector runs at a time. A second caller gets the stored records with busy set, and
  // collects nothing.
  const auto importing = platform::NamedLocks::shared().tryAcquire(kCleanupImportLockName);
  if (!importing) {
    report.busy = true;
    report.records = loadRemoteCleanups(context.workingFolder);
    report.foundWaiting = std::any_of(report.records.begin(), report.records.end(),
                                      [](const auto& record) { return !record.finished(); });
    return report;
  }
  // Records are loaded once here. report.records comes from the later settle pass, so it reflects
  // the writes made while collecting.
  for (const RemoteCleanupRecord& record : loadRemoteCleanups(context.workingFolder)) {
    if (collectable(context, record)) collectRecord(context, record, keys, services);
  }
  report.finished = settleRecords(context.workingFolder, report.records);
  for (const RemoteCleanupRecord& record : report.records) {
    if (!record.finished()) report.foundWaiting = true;
    // Only records finished in this pass get a log line; records finished earlier are not reported
    // again.
    if (std::find(report.finished.begin(), report.finished.end(), record.id) != report.finished.end()) {
      report.logs.push_back(processing::stamped(backFromProviderLine(record)));
    }
  }
  return report;
}

std::vector<RemoteCleanupRecord> dismissCleanupRecord(const std::filesystem::path& workingFolder,
                                                      const std::string& recordId, const jobs::ApiKeyLookup& keys,
                                                      const jobs::JobServiceFactory& services) {
  std::optional<RemoteCleanupRecord> removed;
  auto left = updateRemoteCleanups(workingFolder, [&](std::vector<RemoteCleanupRecord>& all) {
    // The record is copied before it is erased, so its jobs can still be cancelled after the
    // stored list is written.
    if (RemoteCleanupRecord* record = findRecord(all, recordId)) removed = *record;
    std::erase_if(all, [&](const auto& record) { return record.id == recordId; });
  });
  // An unknown id changes nothing and cancels nothing.
  if (!removed) return left;
  const auto service = jobs::batchServiceOf(removed->provider);
  const auto key = service ? keys(*service) : std::nullopt;
  if (!key || key->empty()) return left;
  const std::unique_ptr<JobService> jobs = services(*service, *key);
  for (const RemoteJob& job : removed->jobs) {
    // Only confirmed jobs that are not yet imported are cancelled.
    if (job.imported || !job.confirmed()) continue;
    try {
      jobs->cancel(job);
    } catch (const std::exception&) {
      // Ended already, or refused: nothing more to do for a dismissed record.
    }
  }
  return left;
}

}  // namespace quillmark::cleanup
