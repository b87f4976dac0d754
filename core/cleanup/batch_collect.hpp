#pragma once
// Collecting library batch clean-ups: each record's jobs are asked for their state, the
// results of every job that is no longer running are saved as clean-ups, and a record whose
// jobs are all in is finished. One collector at a time (the named lock
// "quillmark-cleanup-import", taken only when free); the application runs this with its
// check of transcription batches, quillmark-cli on demand. Downloads happen outside the
// records lock; each job's results are applied in one read-modify-write of the record file.

#include "core/cleanup/batch_record.hpp"
#include "core/jobs/job_poller.hpp"
#include "core/library/library_context.hpp"
#include "core/processing/log_entry.hpp"

#include <string>
#include <vector>

namespace quillmark::cleanup {

inline constexpr const char* kNeverConfirmedMessage = "Sending stopped before the provider confirmed this job";

struct CollectReport {
  std::vector<RemoteCleanupRecord> records;  // every record after the pass
  std::vector<std::string> finished;         // ids of records finished in this pass
  std::vector<processing::LogEntry> logs;    // one per finished record
  bool foundWaiting = false;                 // some record is not finished
  bool busy = false;                         // another window or process is collecting
};

// One pass over every record. A record whose library was removed with its clean-ups, or whose
// provider has no key, waits. Throws util::Error when the record file cannot be read.
CollectReport collectCleanupJobs(const library::LibraryContext& context, const jobs::ApiKeyLookup& keys,
                                 const jobs::JobServiceFactory& services);

// Removes the record ("Dismiss", "Stop"); its jobs not yet collected are cancelled at the
// provider when a key is known (failures ignored). Pages already saved stay. Returns the
// records left.
std::vector<RemoteCleanupRecord> dismissCleanupRecord(const std::filesystem::path& workingFolder,
                                                      const std::string& recordId, const jobs::ApiKeyLookup& keys,
                                                      const jobs::JobServiceFactory& services);

// "Library cleanup of {label} is back from {provider}: …", a warning when pages failed.
processing::LogEntry backFromProviderLine(const RemoteCleanupRecord& record);

}  // namespace quillmark::cleanup
