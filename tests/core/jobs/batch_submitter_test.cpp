// How request lines become jobs: the split before a line would pass either limit, the record
// written before a job leaves, the ids accepted on the way out and on the way back.

#include "core/jobs/batch_submitter.hpp"
#include "core/jobs/gemini_jobs.hpp"
#include "core/jobs/request_ids.hpp"
#include "core/util/error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark::jobs {
namespace {

// Keeps the size of every job it is handed, and what happened in which order.
class RecordingJobs final : public JobService {
public:
  // Reports one fixed service; these tests only look at how lines are grouped and in what order
  // things happen.
  BatchService service() const override { return BatchService::Anthropic; }
  // The attempt is logged before the possible failure, so a refused job still shows up as submit
  // N. Job ids count only accepted jobs, giving msgbatch_1, msgbatch_2 and so on.
  RemoteJob submit(const std::string& model, const std::vector<std::string>& lines, const std::string&) override {
    events.push_back("submit " + std::to_string(lines.size()));
    if (failNext) throw std::runtime_error("refused");
    jobSizes.push_back(lines.size());
    RemoteJob job;
    job.provider = "anthropic";
    job.id = "msgbatch_" + std::to_string(jobSizes.size());
    job.model = model;
    job.requestCount = static_cast<int>(lines.size());
    return job;
  }
  // The remaining operations do nothing and return empty values.
  JobProgress progress(const RemoteJob&) override { return {}; }
  ResultsFetch results(const RemoteJob&, const ResultSink&) override { return {}; }
  void cancel(const RemoteJob&) override {}
  void remove(const RemoteJob&) noexcept override {}

  // Sizes of accepted jobs only, in submission order.
  std::vector<std::size_t> jobSizes;
  std::vector<std::string> events;
  // Never reset once set, so every later submit throws.
  bool failNext = false;
};

// lines requests whose text body is bodyCharacters long, sent under limits; jobs lists the
// expected size of each job in order.
struct SplitCase {
  const char* name;
  int lines;
  std::size_t bodyCharacters;
  JobLimits limits;
  std::vector<std::size_t> jobs;
};

class SubmitterSplit : public ::testing::TestWithParam<SplitCase> {};

// With 60 characters of text a line is about 100 characters, so under a 250 limit a third line
// would reach about 300 and starts a new job: 9 lines split as 2,2,2,2,1. A 540-character line
// over a 100 limit still goes, alone. With the default limits, 12000 lines split as
// 5000,5000,2000.
TEST_P(SubmitterSplit, StartsANewJobBeforeALineWouldPassALimit) {
  const SplitCase& split = GetParam();
  RecordingJobs service;
  BatchSubmitter submitter(service, "claude-test", "Batch", {}, split.limits);
  const nlohmann::ordered_json body = {{"text", std::string(split.bodyCharacters, 'x')}};
  for (int n = 1; n <= split.lines; ++n) submitter.add(pageRequestId(n), body);
  // flush sends the last partial job, after which nothing is pending.
  submitter.flush();
  EXPECT_EQ(service.jobSizes, split.jobs);
  EXPECT_EQ(submitter.pendingCount(), 0u);
}

// A line here is {"custom_id":"pN","params":{"text":"x..."}}: 40 characters around the text
// for one-digit ids.
INSTANTIATE_TEST_SUITE_P(
    Limits, SubmitterSplit,
    ::testing::Values(SplitCase{"TwelveThousandPagesMakeThreeJobs", 12000, 1, {}, {5000, 5000, 2000}},
                      SplitCase{"ExactlyFullJobIsOneJob", 5000, 1, {}, {5000}},
                      SplitCase{"CharacterLimitSplitsFirst", 9, 60, {5000, 250}, {2, 2, 2, 2, 1}},
                      SplitCase{"ALineLargerThanTheLimitStillGoesAlone", 2, 500, {5000, 100}, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// With two lines per job and three pages, the first job is recorded, submitted and confirmed. The
// second is recorded, refused, and passed to the abandoned hook before the exception leaves flush.
// The record events show an empty id because the job has no provider id yet at that point.
TEST(BatchSubmitter, RecordsEachJobBeforeItLeavesAndDropsTheRecordWhenRefused) {
  RecordingJobs service;
  std::vector<std::string> events;
  // The hooks write into the service's own event list, so hook calls and submit calls interleave
  // in one sequence.
  SubmitterEvents hooks{[&](const RemoteJob& pending) { service.events.push_back("record " + pending.id); },
                        [&](const RemoteJob& job) { service.events.push_back("submitted " + job.id); },
                        [&](const RemoteJob&) { service.events.push_back("abandoned"); }};
  BatchSubmitter submitter(service, "claude-test", "Batch", hooks, {2, JobLimits::kMaxCharacters});
  for (int n = 1; n <= 3; ++n) submitter.add(pageRequestId(n), nlohmann::ordered_json::object());
  service.failNext = true;
  EXPECT_THROW(submitter.flush(), std::runtime_error);
  EXPECT_EQ(service.events, (std::vector<std::string>{"record ", "submit 2", "submitted msgbatch_1", "record ",
                                                      "submit 1", "abandoned"}));
  // The lines of a refused job are not kept pending.
  EXPECT_EQ(submitter.pendingCount(), 0u);
}

// Only pN and pN_vM parse: empty parts, repeated suffixes, path characters, a sign or a page
// number too large all fail. pageRequest is always the page id without the version.
TEST(RequestIds, OnlyPageAndVersionIdsComeBackAsFileNames) {
  struct Case {
    const char* id;
    bool valid;
    int page;
    int version;
  };
  for (const Case& c : {Case{"p1", true, 1, 0}, Case{"p12_v3", true, 12, 3}, Case{"p", false, 0, 0},
                        Case{"q1", false, 0, 0}, Case{"p1_v", false, 0, 0}, Case{"p1_vx", false, 0, 0},
                        Case{"p1_v2_v3", false, 0, 0}, Case{"p../1", false, 0, 0}, Case{"p1/../x", false, 0, 0},
                        Case{"p-1", false, 0, 0}, Case{"p99999999999", false, 0, 0}}) {
    const auto parsed = parseTranscriptionRequestId(c.id);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.id;
    if (!parsed) continue;
    EXPECT_EQ(parsed->pageNumber, c.page) << c.id;
    EXPECT_EQ(parsed->version.value_or(0), c.version) << c.id;
    EXPECT_EQ(parsed->pageRequest, "p" + std::to_string(c.page)) << c.id;
  }
}

// The submitter checks each id when it is added and throws a util::Error naming it: empty,
// containing a space, 65 characters long, or containing a slash. A non-page id such as c1 is still
// accepted.
TEST(RequestIds, SubmitterRefusesAnIdTheProviderWouldNot) {
  RecordingJobs service;
  BatchSubmitter submitter(service, "claude-test", "Batch", {});
  for (const std::string& id : std::vector<std::string>{"", "c 1", std::string(65, 'a'), "p1/x"}) {
    try {
      submitter.add(id, nlohmann::ordered_json::object());
      ADD_FAILURE() << "accepted " << id;
    } catch (const util::Error& refused) {
      EXPECT_EQ(std::string(refused.what()), "Invalid batch request id: " + id);
    }
  }
  submitter.add("c1", nlohmann::ordered_json::object());
  EXPECT_EQ(submitter.pendingCount(), 1u);
}

// The state is found under metadata, at top level or under response. done with an error reads as
// Failed whatever the state says, while done alone still reads Running if the state says so. No
// state at all reads as Running.
TEST(GeminiJobState, ReadsTheStateWhereverTheOperationPutsIt) {
  using Json = nlohmann::json;
  struct Case {
    Json operation;
    JobState state;
  };
  for (const Case& c : {Case{{{"metadata", {{"state", "BATCH_STATE_SUCCEEDED"}}}}, JobState::Ended},
                        Case{{{"state", "JOB_STATE_EXPIRED"}}, JobState::Expired},
                        Case{{{"response", {{"state", "BATCH_STATE_CANCELLED"}}}}, JobState::Cancelled},
                        Case{{{"metadata", {{"state", "BATCH_STATE_FAILED"}}}}, JobState::Failed},
                        Case{{{"done", true}, {"error", {{"message", "quota"}}}, {"metadata", {{"state", "ODD"}}}},
                             JobState::Failed},
                        Case{{{"done", true}, {"metadata", {{"state", "BATCH_STATE_RUNNING"}}}}, JobState::Running},
                        Case{Json::object(), JobState::Running}}) {
    EXPECT_EQ(geminiJobState(c.operation), c.state) << c.operation.dump();
  }
}

}  // namespace
}  // namespace quillmark::jobs
