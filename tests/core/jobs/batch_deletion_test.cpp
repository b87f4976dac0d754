// Deleting a batch whose jobs are still at the provider: the jobs are stopped first, and a batch
// whose jobs could not be stopped is kept, since they would go on billing with no batch to
// receive their results. Against the loopback fakes of both batch APIs.

#include "core/jobs/batch_deletion.hpp"
#include "core/processing/run_lock.hpp"
#include "core/util/error.hpp"
#include "tests/core/jobs/jobs_fixture.hpp"

namespace quillmark::jobs::test {
namespace {

// One row of the deletion table. The flags shape the fake server and the run lock before the call,
// while deleted and error say what the call must produce; the defaults are the plain case of
// accepted cancels, a known key and no run holding the batch.
struct DeletionCase {
  const char* name;
  BatchService service;
  bool refuseCancels = false;
  bool jobEndedMeanwhile = false;  // the provider finished before the cancel could reach it
  // When false, the key lookup returns nullopt, so the deletion has no key to send a cancel with.
  bool keyKnown = true;
  // When true, the test itself takes the batch's run lock before deleting, so the deletion finds
  // the batch held.
  bool heldByRun = false;
  bool deleted = true;
  std::optional<util::ErrorKind> error;
};

// Each case gets a fresh JobsFixture, so its working folder, fake server and window start empty.
class BatchDeletion : public ::testing::TestWithParam<DeletionCase>, public JobsFixture {};

TEST_P(BatchDeletion, JobsAreStoppedBeforeTheFolderGoesOrTheBatchIsKept) {
  const DeletionCase& test = GetParam();
  // Two pages for one model fit in a single job under the default limits, so job 0 is the only job
  // the assertions need to read.
  const std::string batchId = send(test.service, 2, {"model-a"});
  ASSERT_FALSE(batchId.empty());
  // This is set only after the send, so the submission succeeds and only the later cancel requests
  // are refused.
  server.refuseCancels(test.refuseCancels);
  // Ending the jobs before the deletion models a provider that finished while the cancel was on
  // its way.
  if (test.jobEndedMeanwhile) server.endAllJobs();
  // Kept in an optional declared at test scope, so a lock taken here stays held through the
  // deletion call.
  std::optional<processing::RunLock> run;
  if (test.heldByRun) run = processing::RunLock::tryAcquire(workingFolder(), batchId);
  // The lookup ignores which service asks and hands out either the fixture key or nothing,
  // following keyKnown.
  const ApiKeyLookup keys = [&](BatchService) {
    return test.keyKnown ? std::optional<std::string>(kApiKey) : std::nullopt;
  };

  std::optional<util::ErrorKind> error;
  // Only the kind of a util::Error is kept to compare with the case; a call that returns normally
  // leaves error empty.
  try {
    deleteBatchStoppingJobs(workingFolder(), batchId, keys, services());
  } catch (const util::Error& failure) {
    error = failure.kind();
  }

  EXPECT_EQ(error, test.error);
  EXPECT_EQ(!std::filesystem::exists(batchFolder(batchId)), test.deleted);
  // The state of job 0 on the fake server shows whether a cancel reached the provider.
  const std::string stateNow = server.jobs().at(0).state;
  // A job that had already ended is not checked, since a cancel cannot change its state.
  if (test.deleted && !test.jobEndedMeanwhile) {
    EXPECT_EQ(stateNow, "cancelled");
  }
  // A kept batch leaves its job running and its manifest submitted, so a later poll can still
  // collect the results.
  if (!test.deleted) {
    EXPECT_EQ(stateNow, "running");
    EXPECT_EQ(manifest(batchId).status, "submitted");  // still collected when its jobs come back
  }
}

// A refused cancel or a missing key keeps the batch with a Provider error on either provider. A
// run lock held elsewhere fails as Invalid before any cancel is sent. A refused cancel for a job
// that had already ended still deletes the folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchDeletion,
    ::testing::Values(DeletionCase{.name = "AnthropicJobStoppedThenDeleted", .service = BatchService::Anthropic, .error = std::nullopt},
                      DeletionCase{.name = "GoogleJobStoppedThenDeleted", .service = BatchService::Google, .error = std::nullopt},
                      DeletionCase{.name = "CancelRefusedKeepsTheBatch",
                                   .service = BatchService::Anthropic,
                                   .refuseCancels = true,
                                   .deleted = false,
                                   .error = util::ErrorKind::Provider},
                      DeletionCase{.name = "GoogleCancelRefusedKeepsTheBatch",
                                   .service = BatchService::Google,
                                   .refuseCancels = true,
                                   .deleted = false,
                                   .error = util::ErrorKind::Provider},
                      DeletionCase{.name = "CancelRefusedForAJobThatEndedAnywayDeletes",
                                   .service = BatchService::Anthropic,
                                   .refuseCancels = true,
                                   .jobEndedMeanwhile = true,
                                   .error = std::nullopt},
                      DeletionCase{.name = "NoKeyToStopWithKeepsTheBatch",
                                   .service = BatchService::Google,
                                   .keyKnown = false,
                                   .deleted = false,
                                   .error = util::ErrorKind::Provider},
                      DeletionCase{.name = "HeldByARunIsRefusedBeforeAnythingIsCancelled",
                                   .service = BatchService::Anthropic,
                                   .heldByRun = true,
                                   .deleted = false,
                                   .error = util::ErrorKind::Invalid}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::jobs::test
