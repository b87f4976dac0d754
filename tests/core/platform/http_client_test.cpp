/*
 * Runs CurlHttpClient against a local httplib server (LoopbackServer) and checks what send does.
 * Method, headers and body must reach the server, and status, reason text, headers and body must
 * come back. A chunk callback receives a streamed body in place of response.body. A stop token
 * aborts a stalled exchange with CancelledError, both mid-body and before any reply. Refused
 * destinations throw, while a failed connection comes back as a response value rather than an
 * exception. The fixture calls initHttpGlobal once per suite before any test runs.
 */
#include "core/platform/http_client.hpp"
#include "core/util/error.hpp"
#include "tests/support/loopback_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace quillmark::platform {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;

HttpRequest getRequest(std::string url) {
  HttpRequest request;
  request.url = std::move(url);
  return request;
}

class HttpClientTest : public ::testing::Test {
protected:
  // Runs once for the whole suite, before the first test in it.
  static void SetUpTestSuite() { initHttpGlobal(); }
  // Each test gets its own server and client, and registers its routes before calling start().
  LoopbackServer loopback;
  CurlHttpClient client;
};

TEST_F(HttpClientTest, SendsMethodHeadersAndBodyAndReadsTheReply) {
  loopback.server().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
    response.status = 201;
    // The server echoes the api-key header back. The test then reads it under a lowercase name, so
    // the header lookup ignores case.
    response.set_header("X-Seen-Key", request.get_header_value("x-api-key"));
    response.set_content("got:" + request.body, "text/plain");
  });
  loopback.start();
  HttpRequest request;
  request.method = "POST";
  request.url = loopback.baseUrl() + "/echo";
  request.headers = {{"x-api-key", "secret"}, {"Content-Type", "application/json"}};
  request.body = R"({"a":1})";
  // {} is a default std::stop_token, which has no stop state and so can never be stopped.
  const HttpResponse response = client.send(request, {});
  EXPECT_TRUE(response.completed());
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(response.statusText, "Created");
  EXPECT_EQ(response.body, R"(got:{"a":1})");
  EXPECT_EQ(response.header("x-seen-key"), "secret");
  // With no redirect, the final URL equals the requested one.
  EXPECT_EQ(response.finalUrl, request.url);
}

TEST_F(HttpClientTest, StreamsTheBodyInChunks) {
  loopback.server().Get("/stream", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
      // Three writes of five bytes each make the expected 15-byte text.
      for (int i = 0; i < 3; ++i) sink.write("part;", 5);
      sink.done();
      return true;
    });
  });
  loopback.start();
  std::string streamed;
  const HttpResponse response =
      client.send(getRequest(loopback.baseUrl() + "/stream"), {},
                  [&](std::string_view chunk) { streamed.append(chunk); });
  EXPECT_EQ(streamed, "part;part;part;");
  // With a chunk callback the body goes only to the callback, and response.body stays empty.
  EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpClientTest, StopTokenCancelsAStalledTransfer) {
  // Shared with the server thread, which may still be in the handler when the test ends.
  auto release = std::make_shared<std::atomic<bool>>(false);
  loopback.server().Get("/slow", [release](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [release](size_t, httplib::DataSink& sink) {
      sink.write("first", 5);
      while (!*release) std::this_thread::sleep_for(10ms);
      sink.done();
      return true;
    });
  });
  loopback.start();
  std::stop_source stop;
  // Requests the stop from another thread 200 ms in, while send is blocked.
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    stop.request_stop();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(client.send(getRequest(loopback.baseUrl() + "/slow"), stop.get_token()),
               util::CancelledError);
  // Five seconds is far above the 200 ms delay, so this fails only if cancelling waits for the
  // stalled server.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  *release = true;
  canceller.join();
}

// Here the server sends nothing at all until it is released, so cancelling must also work while
// send still waits for the status line.
TEST_F(HttpClientTest, StopTokenCancelsBeforeTheReplyHeadArrives) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  loopback.server().Post("/think", [release](const httplib::Request&, httplib::Response& response) {
    while (!*release) std::this_thread::sleep_for(10ms);
    response.set_content("late", "text/plain");
  });
  loopback.start();
  HttpRequest request = getRequest(loopback.baseUrl() + "/think");
  request.method = "POST";
  request.body = "{}";
  std::stop_source stop;
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    stop.request_stop();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(client.send(request, stop.get_token()), util::CancelledError);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  *release = true;
  canceller.join();
}

TEST_F(HttpClientTest, RefusedDestinationMakesNoConnection) {
  EXPECT_THROW(client.send(getRequest("https://example.org/"), {}), util::Error);
  // A provider host over plain http is refused as well.
  EXPECT_THROW(client.send(getRequest("http://api.anthropic.com/v1/messages"), {}), util::Error);
}

TEST_F(HttpClientTest, ConnectionFailureIsATransportErrorValue) {
  loopback.start();
  // Takes a port the server really listened on, then stops the server, so the connection fails on
  // a known closed port.
  const int closedPort = loopback.port();
  loopback.server().stop();
  const HttpResponse response =
      client.send(getRequest("http://127.0.0.1:" + std::to_string(closedPort) + "/"), {});
  // A failed connection is a value: completed() is false, status is 0 and transportMessage is set,
  // with no exception thrown.
  EXPECT_FALSE(response.completed());
  EXPECT_EQ(response.status, 0);
  EXPECT_FALSE(response.transportMessage.empty());
}

TEST_F(HttpClientTest, DoesNotFollowRedirectsOffTheAllowList) {
  loopback.server().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("https://example.org/elsewhere");
  });
  loopback.start();
  const HttpResponse response = client.send(getRequest(loopback.baseUrl() + "/moved"), {});
  // The 302 comes back to the caller as it is, with its Location header, and is not followed to a
  // host off the allow-list.
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.header("location"), "https://example.org/elsewhere");
}

}  // namespace
}  // namespace quillmark::platform
