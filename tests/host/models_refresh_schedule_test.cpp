// The model list schedule: a check at start and every interval on its own thread, windows told
// of a newer list, and a quit that does not wait for a check in flight.

#include "host/src/app/models_refresh_schedule.hpp"

#include "core/platform/app_database.hpp"
#include "tests/host/models_endpoint.hpp"
#include "tests/host/recording_services.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

std::string listOfVersion(int version) {
  return Json{{"version", version},
              {"models", {{{"name", "m"}, {"provider", "openai"}, {"status", "success"},
                           {"input_cost", 1}, {"output_cost", 2}}}}}
      .dump();
}

class ModelsRefreshScheduleTest : public ::testing::Test {
protected:
  testing::TempFolder folder;
  std::unique_ptr<platform::AppDatabase> database = platform::AppDatabase::Open(folder / "app.db");
  ModelsEndpoint endpoint;
  RecordingServices services;
};

TEST_F(ModelsRefreshScheduleTest, ChecksAtStartAndAgainAtEveryInterval) {
  endpoint.serve(200, listOfVersion(1));
  ModelsRefreshSchedule schedule(services, *database, 20ms);
  ASSERT_TRUE(services.waitForEvents("qm:models", 1));

  // Ticks within half an hour of a check ask nothing; forgetting the last check stands in for
  // that half hour passing, so the next tick fetches the newer list.
  endpoint.serve(200, listOfVersion(2));
  database->remove(platform::KeyValueTable::LocalStorage, catalogue::kLastModelsFetchKey);
  ASSERT_TRUE(services.waitForEvents("qm:models", 2));

  const auto events = services.eventsNamed("qm:models");
  EXPECT_EQ(events[0].payload, (Json{{"version", 1}}));
  EXPECT_EQ(events[1].payload, (Json{{"version", 2}}));
  EXPECT_EQ(events[1].window, std::nullopt);
  EXPECT_EQ(catalogue::storedRemoteModelsVersion(*database), 2);
}

TEST_F(ModelsRefreshScheduleTest, QuittingCutsACheckInFlightShort) {
  endpoint.hold();
  {
    ModelsRefreshSchedule schedule(services, *database);
    endpoint.waitForRequests(1);
  }
  // A check that had run out its time would have recorded a failed fetch; a cancelled one
  // records nothing.
  EXPECT_EQ(catalogue::lastModelsFetch(*database), std::nullopt);
  EXPECT_TRUE(services.events().empty());
}

}  // namespace
}  // namespace quillmark::host
