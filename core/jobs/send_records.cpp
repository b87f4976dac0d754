#include "core/jobs/send_records.hpp"

#include "core/jobs/batch_locks.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::jobs {

SendRecords::SendRecords(std::filesystem::path workingFolder, storage::BatchManifest manifest,
                         const std::string& providerId, const processing::RunModels& models)
    : workingFolder_(std::move(workingFolder)), manifest_(std::move(manifest)) {
  sendingLock_.emplace(platform::NamedLocks::shared().acquire(sendingLockName(manifest_.id)));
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

void SendRecords::save() {
  manifest_.remote = Json(remote_);
  manifest_.updatedAt = storage::nowIso();
  storage::writeManifest(workingFolder_, manifest_);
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

void SendRecords::release() { sendingLock_.reset(); }

int SendRecords::jobCount() const {
  return static_cast<int>(std::count_if(remote_.jobs.begin(), remote_.jobs.end(),
                                        [](const RemoteJob& job) { return job.confirmed(); }));
}

}  // namespace quillmark::jobs
