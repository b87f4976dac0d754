#pragma once
// What a send of a transcription batch keeps on disk as it goes: the manifest's `remote` part
// (every job recorded before it leaves, then with its id), the staging record of each page,
// and the batch's run lock (in the batch folder), held from before the batch can count as
// submitted until the last job is recorded, so no window or process imports, resumes or deletes
// it meanwhile. Used by the send's one thread.

#include "core/jobs/batch_submitter.hpp"
#include "core/jobs/remote_records.hpp"
#include "core/processing/run_ending.hpp"
#include "core/processing/run_lock.hpp"
#include "core/processing/run_session.hpp"
#include "core/storage/records.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::jobs {

class SendRecords {
public:
  // Takes the batch's run lock, makes the `remote` folder and writes the empty `remote` part.
  // Throws util::Error (Io).
  SendRecords(std::filesystem::path workingFolder, storage::BatchManifest manifest, const std::string& providerId,
              const processing::RunModels& models);

  // The events of one model's submitter; the session hears "Sent {n} requests to ...".
  SubmitterEvents submitterEvents(processing::RunSession& session);
  // Throws util::Error (Io).
  void stage(const RemoteStagingRecord& record);
  // Removes the batch, for a send that had no job accepted. Throws util::Error (Io).
  void removeBatch();
  // Lets pollers at the batch.
  void release();

  const std::string& batchId() const { return manifest_.id; }
  const std::string& batchName() const { return manifest_.name; }
  const std::filesystem::path& folder() const { return folder_; }
  const RemoteBatchInfo& remote() const { return remote_; }
  int jobCount() const;  // jobs the provider confirmed

private:
  void save();
  void recordPending(const RemoteJob& pending);
  void recordSubmitted(processing::RunSession& session, const RemoteJob& job);
  void dropPending();

  std::filesystem::path workingFolder_;
  std::filesystem::path folder_;
  storage::BatchManifest manifest_;
  RemoteBatchInfo remote_;
  std::optional<std::size_t> pending_;  // index in remote_.jobs of the job being submitted
  std::optional<processing::RunLock> runLock_;
};

}  // namespace quillmark::jobs
