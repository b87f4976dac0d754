// The local server "Test": which address is asked, and how each reply is told back, against a
// real loopback server.

#include "core/engine/local_server_test.hpp"
#include "core/platform/http_client.hpp"
#include "tests/support/loopback_server.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace quillmark::engine {
namespace {

// Runs a real loopback HTTP server that answers every GET with the current status and body, and
// records the path and Authorization header it was asked with.
class LocalServerCheck : public ::testing::Test {
protected:
  LocalServerCheck() {
    server.server().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      // The handler runs on the server's thread, so it shares this mutex with serve.
      const std::lock_guard lock(mutex);
      askedPath = request.path;
      authorization = request.get_header_value("Authorization");
      response.status = status;
      response.set_content(body, "application/json");
    });
    // start is called after the route is registered, so the first request already has a handler.
    server.start();
  }

  void serve(int newStatus, std::string newBody) {
    const std::lock_guard lock(mutex);
    status = newStatus;
    body = std::move(newBody);
  }

  platform::CurlHttpClient http;
  testing::LoopbackServer server;
  std::mutex mutex;
  // By default the server answers 200 with an empty data list.
  int status = 200;
  std::string body = R"({"data":[]})";
  std::string askedPath;
  std::string authorization;
};

struct AddressCase {
  const char* name;
  const char* basePath;
  const char* askedPath;
};

class LocalServerAddress : public LocalServerCheck, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(LocalServerAddress, AsksTheModelListBesideTheBaseAddress) {
  // An empty key is passed, because only the address is under test.
  const auto result = testLocalServer(http, server.baseUrl() + GetParam().basePath, "");
  EXPECT_TRUE(result.ok) << result.text;
  EXPECT_EQ(askedPath, GetParam().askedPath);
}

// Trailing slashes are dropped and a chat/completions ending is replaced. An existing models
// ending is kept, and models is appended to anything else, including an empty path.
INSTANTIATE_TEST_SUITE_P(
    Addresses, LocalServerAddress,
    ::testing::Values(AddressCase{"TrailingSlashDropped", "/v1/", "/v1/models"},
                      AddressCase{"SeveralTrailingSlashes", "/v1///", "/v1/models"},
                      AddressCase{"PlainBase", "/v1", "/v1/models"},
                      AddressCase{"ChatCompletionsReplaced", "/v1/chat/completions", "/v1/models"},
                      AddressCase{"ModelsKept", "/v1/models", "/v1/models"},
                      AddressCase{"ModelsWithSlashKept", "/api/models/", "/api/models"},
                      AddressCase{"NoPath", "", "/models"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReplyCase {
  const char* name;
  int status;
  const char* body;
  bool ok;
  const char* text;
};

class LocalServerReply : public LocalServerCheck, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(LocalServerReply, IsToldBackAsOneLine) {
  serve(GetParam().status, GetParam().body);
  const auto result = testLocalServer(http, server.baseUrl() + "/v1", "");
  EXPECT_EQ(result.ok, GetParam().ok);
  EXPECT_EQ(result.text, GetParam().text);
}

// A data list is counted before a models list is looked at, so an empty data array gives a plain
// Connected! even next to models. Any other JSON object also connects, non-JSON fails, and an
// error status is reported with its reason phrase.
INSTANTIATE_TEST_SUITE_P(
    Replies, LocalServerReply,
    ::testing::Values(
        ReplyCase{"DataList", 200, R"({"object":"list","data":[{"id":"a"},{"id":"b"}]})", true,
                  "Connected! 2 model(s) available"},
        ReplyCase{"ModelsList", 200, R"({"models":[{"name":"llava:7b"}]})", true,
                  "Connected! 1 model(s) available"},
        ReplyCase{"DataBeforeModels", 200, R"({"data":[],"models":[1,2,3]})", true, "Connected!"},
        ReplyCase{"NoList", 200, R"({"ok":true})", true, "Connected!"},
        ReplyCase{"NotJson", 200, "<html>hello</html>", false, "The server's reply is not valid JSON"},
        ReplyCase{"Unauthorized", 401, R"({"error":"no"})", false, "Server returned 401: Unauthorized"},
        ReplyCase{"NotFound", 404, "", false, "Server returned 404: Not Found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalServerCheck, SendsTheKeyOnlyWhenOneIsSet) {
  // The handler overwrites authorization on every request, so the second check sees an empty
  // header.
  testLocalServer(http, server.baseUrl(), "sk-local-123");
  EXPECT_EQ(authorization, "Bearer sk-local-123");
  testLocalServer(http, server.baseUrl(), "");
  EXPECT_EQ(authorization, "");
}

// Each failure comes back as a result with ok false rather than as a thrown error, and its text
// must not contain the key.
TEST_F(LocalServerCheck, FailuresAreResultsThatNameNoKey) {
  // A base address made only of spaces counts as none.
  const auto blank = testLocalServer(http, "  ", "secret-key");
  EXPECT_FALSE(blank.ok);
  EXPECT_EQ(blank.text, "No base URL configured");

  // The port is saved before the server stops, so the request goes to an address where nothing is
  // listening.
  const int closedPort = server.port();
  server.server().stop();
  const auto refused = testLocalServer(http, "http://127.0.0.1:" + std::to_string(closedPort) + "/v1", "secret-key");
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(refused.text.empty());
  EXPECT_EQ(refused.text.find("secret-key"), std::string::npos);

  // An address off this machine is refused with a not-allowed-destination message.
  const auto outside = testLocalServer(http, "http://192.0.2.10:11434/v1", "secret-key");
  EXPECT_FALSE(outside.ok);
  EXPECT_NE(outside.text.find("not an allowed destination"), std::string::npos) << outside.text;
}

}  // namespace
}  // namespace quillmark::engine
