#include "core/jobs/send_records.hpp"

#include "core/storage/batch_removal.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::jobs {

SendRecords::SendRecords(std::filesystem::path workingFolder, storage::BatchManifest manifest,
                         const std::string& providerId, const processing::RunModels& models)
    : workingFolder_(std::move(workingFolder)), manifest_(std::move(manifest)) {
  // Nobody else knows the new batch yet, so the lock is free unless its folder is unusable.
  runLock_ = processing::RunLock::tryAcquire(workingFolder_, manifest_.id);
  if (!runLock_) throw util::Error(util::ErrorKind::Io, "Failed to access batch directory");
  folder_ = storage::batchFolder(workingFolder_, manifest_.id);
  std::error_code failure;
  std::filesystem::create_directories(folder_ / storage::kRemoteFolderName, failure);
  if (failure) throw util::Error(util::ErrorKind::Io, "Failed to access batch directory");
  remote_.provider = providerId;
  remote_.model = models.all.front();
  remote_.versionModels = models.versions;
  remote_.submittedAt = storage::nowIso();
  save();
}

// The send owns `remote` and the status; the rest (a rename, say) is whatever is on disk.
void SendRecords::save() {
  const Json remote(remote_);
  const auto saved = storage::changeManifest(workingFolder_, manifest_.id, [&](storage::BatchManifest& manifest) {
    manifest.remote = remote;
    manifest.status = manifest_.status;
    manifest.updatedAt = storage::nowIso();
  });
  if (!saved) throw util::Error(util::ErrorKind::Io, "Failed to access batch directory");
  manifest_ = *saved;
}

SubmitterEvents SendRecords::submitterEvents(processing::RunSession& session) {
  return {[this](const RemoteJob& pending) { recordPending(pending); },
          [this, &session](const RemoteJob& job) { recordSubmitted(session, job); },
          [this](const RemoteJob&) { dropPending(); }};
}

// Crash points: before this write nothing has left; after it and before recordSubmitted's,
// the job may exist at the provider and the record without an id tells the import so.
void SendRecords::recordPending(const RemoteJob& pending) {
  remote_.jobs.push_back(pending);
  pending_ = remote_.jobs.size() - 1;
  save();
}

void SendRecords::recordSubmitted(processing::RunSession& session, const RemoteJob& job) {
  if (pending_) {
    remote_.jobs[*pending_] = job;
  } else {
    remote_.jobs.push_back(job);
  }
  pending_.reset();
  remote_.requestCount += job.requestCount;
  manifest_.status = "submitted";
  save();
  const std::string requests = std::to_string(job.requestCount) + (job.requestCount == 1 ? " request" : " requests");
  session.log(processing::info("Sent " + requests + " to " + displayNameOf(*batchServiceOf(job.provider)) + " (" +
                               job.model + ")."));
}

void SendRecords::dropPending() {
  if (!pending_) return;
  remote_.jobs.erase(remote_.jobs.begin() + static_cast<std::ptrdiff_t>(*pending_));
  pending_.reset();
  save();
}

void SendRecords::stage(const RemoteStagingRecord& record) { writeStagingRecord(folder_, record); }

void SendRecords::removeBatch() { storage::removeBatchFolder(workingFolder_, manifest_.id, runLock_->fileLock()); }

void SendRecords::release() { runLock_.reset(); }

int SendRecords::jobCount() const {
  return static_cast<int>(std::count_if(remote_.jobs.begin(), remote_.jobs.end(),
                                        [](const RemoteJob& job) { return job.confirmed(); }));
}

}  // namespace quillmark::jobs
