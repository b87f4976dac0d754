// Refreshing the maintained model list from a loopback configuration endpoint into a real app
// database.

#include "core/catalogue/built_in_models.hpp"
#include "core/catalogue/remote_models.hpp"
#include "core/platform/app_database.hpp"
#include "core/platform/http_client.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace quillmark::catalogue {
namespace {

using namespace std::chrono;
using platform::KeyValueTable;

// Builds a reply holding one complete openai model and a second entry whose name is a number and
// which has no provider. The first test expects that second entry to be dropped.
std::string listReply(int version, const std::string& modelName) {
  return R"({"version":)" + std::to_string(version) + R"(,"models":[{"name":")" + modelName +
         R"(","provider":"openai","status":"success","input_cost":1,"output_cost":2},{"name":5}]})";
}

// Each test gets a fresh database file in a temporary folder, a loopback server answering
// /models.json, and the config endpoint variable pointed at that server. serve sets what the
// server replies. The handler records how many requests came and the Cache-Control header it
// received.
class RemoteModels : public ::testing::Test {
protected:
  RemoteModels() {
    // The handler runs on the server's thread, so it takes the same mutex as serve while it reads
    // status and body and writes cacheControl.
    server.server().Get("/models.json", [this](const httplib::Request& request, httplib::Response& response) {
      const std::lock_guard lock(mutex);
      ++requests;
      cacheControl = request.get_header_value("Cache-Control");
      response.status = status;
      response.set_content(body, "application/json");
    });
    server.start();
    // Kept in a member so the endpoint variable stays set for the whole life of the fixture.
    endpoint = std::make_unique<testing::ScopedEnvironment>("QUILLMARK_ENDPOINT_CONFIG", server.baseUrl());
  }

  void serve(int newStatus, std::string newBody) {
    const std::lock_guard lock(mutex);
    status = newStatus;
    body = std::move(newBody);
  }

  // Passes the fixture's database, HTTP client and a fixed "now". forced asks the server even
  // inside the waiting period.
  ModelsRefreshResult refresh(bool forced, system_clock::time_point now) {
    return refreshRemoteModels(forced, {*database, http, now, {}});
  }

  std::optional<std::string> stored(const char* key) { return database->get(KeyValueTable::LocalStorage, key); }

  // Times sit at a fixed point 490,000 hours after the epoch plus an offset, so the stored fetch
  // times can be compared exactly.
  static system_clock::time_point at(minutes offset) { return system_clock::time_point(hours(490'000)) + offset; }

  testing::TempFolder folder;
  // Members are initialised in declaration order, so folder must stay above database, whose
  // initialiser uses the folder's path.
  std::unique_ptr<platform::AppDatabase> database = platform::AppDatabase::Open(folder / "app.db");
  platform::CurlHttpClient http;
  testing::LoopbackServer server;
  std::unique_ptr<testing::ScopedEnvironment> endpoint;
  std::mutex mutex;
  int status = 200;
  std::string body;
  // Atomic because the server thread increments it while the test thread reads it.
  std::atomic<int> requests = 0;
  std::string cacheControl;
};

TEST_F(RemoteModels, FirstListIsStoredAndReplacesTheBuiltInOne) {
  // Before any refresh has stored a list, the active models are the built-in list.
  EXPECT_EQ(activeModels(*database).size(), builtInModels().size());
  serve(200, listReply(3, "remote-model"));
  const auto result = refresh(true, at(0min));
  EXPECT_EQ(modelsRefreshResultToJson(result).dump(), R"({"success":true,"version":3,"updated":true})");
  EXPECT_EQ(cacheControl, "no-cache");
  EXPECT_EQ(stored(kRemoteModelsVersionKey), "3");
  EXPECT_EQ(lastModelsFetch(*database), duration_cast<milliseconds>(at(0min).time_since_epoch()).count());
  const auto active = activeModels(*database);
  ASSERT_EQ(active.size(), 1u);  // the entry without a provider was dropped
  EXPECT_EQ(active[0].name, "remote-model");
}

// Every step below is still a success and stores its check time, but only the last one replaces
// the list.
TEST_F(RemoteModels, OnlyAHigherVersionWithModelsIsStoredButEveryCheckMovesTheTime) {
  serve(200, listReply(3, "first"));
  refresh(true, at(0min));
  struct Step {
    const char* label;
    std::string reply;
    bool updated;
  };
  // An entry with only a name, such as {"name":"x"}, is not a valid model. A higher version whose
  // models are all invalid is treated like an empty list.
  const Step steps[] = {
      {"same version", listReply(3, "same-version"), false},
      {"lower version", listReply(2, "lower"), false},
      {"higher version, no models", R"({"version":9,"models":[]})", false},
      {"higher version, no valid model", R"({"version":9,"models":[{"name":"x"}]})", false},
      {"higher version", listReply(4, "fourth"), true},
  };
  // Each step runs one minute after the previous one, so the fetch time moves visibly every time.
  minutes when = 0min;
  for (const Step& step : steps) {
    when += 1min;
    serve(200, step.reply);
    const auto result = refresh(true, at(when));
    EXPECT_TRUE(result.success) << step.label;
    EXPECT_EQ(result.updated, step.updated) << step.label;
    EXPECT_EQ(lastModelsFetch(*database), duration_cast<milliseconds>(at(when).time_since_epoch()).count()) << step.label;
  }
  EXPECT_EQ(storedRemoteModels(*database).at(0).name, "fourth");
  EXPECT_EQ(storedRemoteModelsVersion(*database), 4);
}

TEST_F(RemoteModels, UnforcedCheckWaitsHalfAnHourAfterTheLastOne) {
  serve(200, listReply(3, "m"));
  EXPECT_TRUE(refresh(false, at(0min)).updated);
  // At 29 minutes the unforced check makes no request and reports success with no version.
  const auto skipped = refresh(false, at(29min));
  EXPECT_TRUE(skipped.success);
  EXPECT_FALSE(skipped.version);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(refresh(true, at(29min)).version, 3);  // forced asks at once
  // 59 minutes is 30 after the forced check at 29, so this one asks again. Requests at 0, 29 and
  // 59 minutes make three.
  EXPECT_EQ(refresh(false, at(59min)).version, 3);
  EXPECT_EQ(requests, 3);
}

struct FailureCase {
  const char* label;
  int status;
  std::string body;
  std::string error;
};

TEST_F(RemoteModels, FailuresLeaveTheListAndHoldOffTheNextCheck) {
  serve(200, listReply(3, "kept"));
  refresh(true, at(0min));
  // The version must be a JSON number and models must be an array. Anything else, including a
  // non-JSON body, gives the same format error. A non-200 status reports its code instead.
  const FailureCase cases[] = {
      {"server error", 503, "busy", "Server returned 503"},
      {"not json", 200, "<html>", "Invalid models data format"},
      {"no version", 200, R"({"models":[]})", "Invalid models data format"},
      {"version as text", 200, R"({"version":"4","models":[]})", "Invalid models data format"},
      {"models not a list", 200, R"({"version":4,"models":{}})", "Invalid models data format"},
  };
  // Failures are spaced 40 minutes apart, at 40 through 200 minutes, so the loop ends with when at
  // 240.
  minutes when = 40min;
  for (const FailureCase& failure : cases) {
    serve(failure.status, failure.body);
    const auto result = refresh(true, at(when));
    EXPECT_EQ(modelsRefreshResultToJson(result).dump(),
              nlohmann::ordered_json({{"success", false}, {"error", failure.error}}).dump()) << failure.label;
    when += 40min;
  }
  // An unforced failure counts as a check too.
  serve(500, "");
  // At 240 minutes, 40 after the last forced check, the unforced check asks and fails. Ten minutes
  // later it is skipped with success and no request. That makes 1 + 5 + 1 = 7 requests.
  EXPECT_FALSE(refresh(false, at(when)).success);
  EXPECT_TRUE(refresh(false, at(when + 10min)).success);
  EXPECT_EQ(requests, 7);
  EXPECT_EQ(storedRemoteModels(*database).at(0).name, "kept");
}

TEST_F(RemoteModels, UnreachableEndpointIsAResult) {
  serve(200, listReply(3, "m"));
  // Nothing answers on loopback port 1, so the request fails. The test still expects the fetch
  // time to be recorded.
  const testing::ScopedEnvironment nowhere("QUILLMARK_ENDPOINT_CONFIG", "http://127.0.0.1:1");
  const auto result = refresh(true, at(0min));
  EXPECT_FALSE(result.success);
  EXPECT_FALSE(result.error.empty());
  EXPECT_TRUE(lastModelsFetch(*database));
}

}  // namespace
}  // namespace quillmark::catalogue
