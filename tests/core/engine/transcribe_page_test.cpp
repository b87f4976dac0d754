// The page driver against a fake provider scripted reply by reply: retries and their waits,
// rate limits, the fallback model, line positions and what a model that cannot give them
// costs, and the recovery of replies that stopped early.

#include "core/engine/transcribe_page.hpp"
#include "tests/core/engine/driver_fixture.hpp"

#include <gmock/gmock.h>

namespace quillmark::engine {
namespace {

using testing::chatCompletionReply;
using testing::errorReply;
using testing::geminiReply;
using testing::ScriptedReply;
using Json = nlohmann::ordered_json;

// Drives transcribePage through a table of scripted runs and a few single tests. Each one loads
// the fake provider with replies, which it hands out one per request and records. It then checks
// the returned text or thrown message, the waits the recorded timing saw, the number of requests
// sent and how many of them asked for line positions. pageFor builds each page from a provider, a
// model and the RecordedTiming whose waitsMs and warnings are read afterwards. Page fields such as
// retries, linePositions, fallbackEnabled, stop and waiting are set before the single call that
// runs it.
constexpr const char* kGridModel = "google/gemini-3.5-flash";
// The text repeats "and so on" until it ends mid-word. LoopIsCut expects it cut back to "The
// letter begins here and so on", and substr(23) starts just after "The letter begins here ", at
// the first "and so on".
const std::string kLoopText =
    "The letter begins here and so on and so on and so on and so on and so on and so on an";

// Adds an extra "cost" field to the reply so that a case can check the sum over all requests, as
// 0.01 + 0.02 = 0.03 in ShorterNumberedRetryIsDiscarded.
ScriptedReply costed(const std::string& text, double cost, const std::string& finish = "stop") {
  return chatCompletionReply(text, finish, {{"cost", cost}});
}

// A body with "contents" is read in its Gemini form and any other body as chat messages. Either
// way the first text part is returned, which is the prompt the tests inspect.
std::string promptOf(const testing::RecordedRequest& request) {
  const Json body = request.json();
  if (body.contains("contents")) return body["contents"][0]["parts"][0]["text"];
  return body["messages"][0]["content"][0]["text"];
}

// A case with a non-empty error expects a throw with exactly that message, and its result fields
// go unchecked. Waits and request counts are checked either way.
struct DriverCase {
  std::string name{};
  std::vector<ScriptedReply> script{};
  std::string provider = "openrouter";
  std::string model = "anthropic/claude-sonnet-5.5";
  bool fallback = false;
  bool linePositions = false;
  // Either the text returned or the message thrown.
  std::string text{};
  std::string error{};
  std::vector<long long> waitsMs{};
  std::size_t requests = 0;
  // Unset means the result must report no early stop.
  std::optional<StopKind> stoppedEarly{};
  std::optional<std::string> linesMissing{};
  // Checked only when set, and to within 1e-12, because the summed costs are floating point.
  std::optional<double> cost{};
  bool usedFallback = false;
  std::optional<std::string> lines{};  // the lines returned, as JSON text
  std::size_t requestsWithPositions = 0;
};

std::ostream& operator<<(std::ostream& out, const DriverCase& c) { return out << c.name; }

// A plain reply that the driver takes as a refusal; RefusedFourTimesWithoutFallback expects four
// of them to end in "AI refused to transcribe".
const ScriptedReply kRefusal = chatCompletionReply("I'm sorry, I can't help with this page.");

// Expected waits follow one pattern, each 7 ms over its base: 1, 2 and 3 s of back-off before the
// second, third and fourth attempts, a Retry-After value in seconds (20 gives 20007), or 60 s for
// a rate limit without one. Four failed attempts end the primary model. With fallback on, the
// fallback's first request goes out with no wait, and its own back-off restarts at 1007, as
// FallbackFailingToo shows.
const std::vector<DriverCase> kDriverCases = {
    {.name = "RefusedFourTimesWithoutFallback",
     .script = {kRefusal, kRefusal, kRefusal, kRefusal},
     .error = "AI refused to transcribe",
     .waitsMs = {1007, 2007, 3007},
     .requests = 4},
    {.name = "FallbackAfterFourFailures",
     .script = {errorReply(500, "overloaded"), errorReply(500, "overloaded"), kRefusal,
                chatCompletionReply(""), chatCompletionReply("Transcription: Fallback text")},
     .fallback = true,
     .text = "Fallback text",
     .waitsMs = {1007, 2007, 3007},
     .requests = 5,
     .usedFallback = true},
    {.name = "FallbackFailingToo",
     .script = {kRefusal, kRefusal, kRefusal, kRefusal, chatCompletionReply(""), chatCompletionReply(""),
                chatCompletionReply(""), chatCompletionReply("  ")},
     .fallback = true,
     .error = "Empty transcription received (fallback)",
     .waitsMs = {1007, 2007, 3007, 1007, 2007, 3007},
     .requests = 8},
    {.name = "RetryAfterHeader",
     .script = {errorReply(429, "slow down", "20"), chatCompletionReply("Page text")},
     .text = "Page text",
     .waitsMs = {20007},
     .requests = 2},
    {.name = "QuotaMessageWithoutRateLimitStatus",
     .script = {errorReply(500, "Quota exceeded for today"), chatCompletionReply("Page text")},
     .text = "Page text",
     .waitsMs = {60007},
     .requests = 2},
    // Regression: the provider's own error inside a 200 reply became "Empty transcription received".
    {.name = "RateLimitInsideASuccessfulReplyIsWaitedOut",
     .script = {testing::jsonReply({{"error", {{"message", "Rate limit exceeded: free-models-per-min"}, {"code", 429}}}}),
                chatCompletionReply("Page text")},
     .text = "Page text",
     .waitsMs = {60007},
     .requests = 2},
    {.name = "LastErrorAfterEveryAttemptFailed",
     .script = {errorReply(500, "one"), errorReply(500, "two"), errorReply(500, "three"),
                errorReply(500, "four")},
     .error = "OpenRouter API error: 500 - four",
     .waitsMs = {1007, 2007, 3007},
     .requests = 4},
    {.name = "LimitFinishIsKept",
     .script = {chatCompletionReply("Dear Sir, I am", "length")},
     .text = "Dear Sir, I am",
     .requests = 1,
     .stoppedEarly = StopKind::Limit},
    {.name = "LoopIsCut",
     .script = {chatCompletionReply(kLoopText, "length")},
     .text = "The letter begins here and so on",
     .requests = 1,
     .stoppedEarly = StopKind::Loop},
    {.name = "BlankRecitationGoesToNumberedRetry",
     .script = {geminiReply("", "RECITATION"), geminiReply("1: First line\n2: Second line")},
     .provider = "google",
     .model = "gemini-3.5-flash",
     .text = "First line\nSecond line",
     .requests = 2},
    {.name = "ShorterNumberedRetryIsDiscarded",
     .script = {costed("First part of the page", 0.01, "recitation"), costed("1: First", 0.02, "recitation")},
     .text = "First part of the page",
     .requests = 2,
     .stoppedEarly = StopKind::Recited,
     .cost = 0.03},
    {.name = "NumberedRetryRateLimitedIsWaitedOut",
     .script = {chatCompletionReply("First part", "content_filter"), errorReply(429, "busy", "5")},
     .text = "First part",
     .waitsMs = {5007},
     .requests = 2,
     .stoppedEarly = StopKind::Recited},
    {.name = "ModelLinesAccepted",
     .script = {chatCompletionReply(R"({"lines":[{"box_2d":[100,200,300,400],"text":"Dear Sir"}]})")},
     .model = kGridModel,
     .linePositions = true,
     .text = "Dear Sir",
     .requests = 1,
     .lines = R"([{"text":"Dear Sir","box":[0.2,0.1,0.4,0.3]}])",
     .requestsWithPositions = 1},
    {.name = "LoopingLinesAreAcceptedAndCutWithTheirBoxes",
     .script = {chatCompletionReply(
         R"({"lines":[{"box_2d":[0,0,100,500],"text":"Dear Sir"},{"box_2d":[100,0,200,1000],"text":")" +
             kLoopText.substr(23) + R"("}]})",
         "length")},
     .model = kGridModel,
     .linePositions = true,
     .text = "Dear Sir\nand so on",
     .requests = 1,
     .stoppedEarly = StopKind::Loop,
     .lines = R"([{"text":"Dear Sir","box":[0.0,0.0,0.5,0.1]},{"text":"and so on","box":[0.0,0.1,1.0,0.2]}])",
     .requestsWithPositions = 1},
    {.name = "PixelLinesCutAtLimitThenPlainCutToo",
     .script = {chatCompletionReply(R"({"lines":[{"box":[1,1,20,10],"text":"Dear"}]})", "length"),
                chatCompletionReply("Dear Sir", "length")},
     .provider = "openai",
     .model = "gpt-6.1-terra",
     .linePositions = true,
     .text = "Dear Sir",
     .requests = 2,
     .stoppedEarly = StopKind::Limit,
     .linesMissing = "the page was too long for line positions, and the transcription without them "
                     "also stopped at the output limit, so it may be incomplete",
     .requestsWithPositions = 1},
    {.name = "FailedLinesAskedOncePerModelAndCostsCounted",
     .script = {costed("not json", 0.01), costed("I'm sorry, I can't", 0.02), costed("Page text", 0.04)},
     .model = kGridModel,
     .linePositions = true,
     .text = "Page text",
     .waitsMs = {1007},
     .requests = 3,
     .linesMissing = "the reply held no line positions",
     .cost = 0.07,
     .requestsWithPositions = 1},
    {.name = "LinesRequestRejected",
     .script = {errorReply(400, "schema unsupported"), chatCompletionReply("Page text")},
     .model = kGridModel,
     .linePositions = true,
     .text = "Page text",
     .requests = 2,
     .linesMissing = "the model refused the line positions request (OpenRouter API error: 400 - schema unsupported)",
     .requestsWithPositions = 1},
    {.name = "RateLimitedLinesRequestIsRetriedWithLines",
     .script = {errorReply(429, "busy", "1"), chatCompletionReply(R"([{"box_2d":[0,0,10,10],"text":"A line"}])")},
     .model = kGridModel,
     .linePositions = true,
     .text = "A line",
     .waitsMs = {1007},
     .requests = 2,
     .lines = R"([{"text":"A line","box":[0.0,0.0,0.01,0.01]}])",
     .requestsWithPositions = 2},
    {.name = "NoPositionsAskedOfModelWithoutBoxFormat",
     .script = {chatCompletionReply("Transcription: Page text")},
     .linePositions = true,
     .text = "Page text",
     .requests = 1},
};

class DriverScript : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverScript, ReturnsOrThrowsAfterTheExpectedRequestsAndWaits) {
  const DriverCase& c = GetParam();
  ProviderFixture provider;
  provider.fake.script(c.script);
  RecordedTiming recorded;
  // The page is tied to the recorded timing, so each wait the driver makes shows up in
  // recorded.waitsMs.
  PageTranscription page = pageFor(c.provider, c.model, recorded);
  page.settings.fallbackEnabled = c.fallback;
  page.linePositions = c.linePositions;

  // An error case passes only if util::Error is thrown with that exact message; returning normally
  // fails it.
  if (!c.error.empty()) {
    try {
      transcribePage(page);
      ADD_FAILURE() << "no error";
    } catch (const util::Error& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  } else {
    const DriverResult result = transcribePage(page);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.stoppedEarly, c.stoppedEarly);
    EXPECT_EQ(result.linesMissing, c.linesMissing);
    EXPECT_EQ(result.usedFallback, c.usedFallback);
    if (c.cost) {
      EXPECT_NEAR(result.cost.value_or(-1), *c.cost, 1e-12);
    }
    // Lines are compared as dumped JSON. In ModelLinesAccepted, box_2d [100,200,300,400] becomes
    // box [0.2,0.1,0.4,0.3]: the values are divided by 1000 and reordered from y-first to x-first.
    EXPECT_EQ(result.lines ? std::optional(result.lines->dump()) : std::nullopt, c.lines);
  }
  // Checked for both outcomes, so a throw must still come after the expected waits.
  EXPECT_EQ(recorded.waitsMs, c.waitsMs);
  const auto requests = provider.fake.requests();
  EXPECT_EQ(requests.size(), c.requests);
  std::size_t withPositions = 0;
  for (const auto& request : requests) {
    // A lines request retried after a rate limit counts twice, as
    // RateLimitedLinesRequestIsRetriedWithLines expects 2, while a run that fell back to plain
    // text counts its single lines request.
    withPositions += promptOf(request).find("Also give the position") != std::string::npos;
  }
  EXPECT_EQ(withPositions, c.requestsWithPositions);
}

INSTANTIATE_TEST_SUITE_P(Driver, DriverScript, ::testing::ValuesIn(kDriverCases),
                         [](const auto& info) { return info.param.name; });

// With retries at 1, the primary model gets two attempts, both refused, with one 1007 ms wait
// between them. The third request must name the fallback model and carry the fallback prompt.
TEST(Driver, FallbackSendsItsOwnModelAndPrompt) {
  ProviderFixture provider;
  provider.fake.script({kRefusal, kRefusal, chatCompletionReply("Fallback text")});
  RecordedTiming recorded;
  PageTranscription page = pageFor("openrouter", "primary/model", recorded);
  page.retries = 1;
  page.settings.fallbackEnabled = true;
  const DriverResult result = transcribePage(page);
  EXPECT_EQ(result.model, "primary/model-fallback");
  const auto last = provider.fake.requests().back();
  EXPECT_EQ(last.json()["model"], "primary/model-fallback");
  EXPECT_EQ(promptOf(last), "FALLBACK PROMPT");
  EXPECT_EQ(recorded.waitsMs, (std::vector<long long>{1007}));
}

// The first 429 has Retry-After 20, so the primary waits 20000 ms before its single retry, which
// is refused. The fallback's 429 has no header, so it waits the 60000 ms default. The warnings
// show the base wait without the 7 ms and mark the fallback.
TEST(Driver, RateLimitWarningsNameProviderAndRetry) {
  ProviderFixture provider;
  provider.fake.script({errorReply(429, "busy", "20"), kRefusal, errorReply(429, "busy"),
                        chatCompletionReply("Page text")});
  RecordedTiming recorded;
  PageTranscription page = pageFor("openrouter", "m", recorded);
  page.retries = 1;
  page.settings.fallbackEnabled = true;
  EXPECT_EQ(transcribePage(page).text, "Page text");
  EXPECT_THAT(recorded.warnings,
              ::testing::ElementsAre("Rate limited on openrouter, waiting 20000ms before retry 1/1",
                                     "Rate limited on openrouter fallback, waiting 60000ms before retry 1/1"));
}

// The run and the editor show each wait before it starts, so a held-back page is not taken for
// a hang: the provider's own wait, then a back-off after another failure.
TEST(Driver, EachWaitIsToldBeforeItStarts) {
  ProviderFixture provider;
  provider.fake.script({errorReply(429, "busy", "20"), kRefusal, chatCompletionReply("Page text")});
  RecordedTiming recorded;
  PageTranscription page = pageFor("openrouter", "m", recorded);
  page.retries = 2;
  std::vector<std::string> told;
  // Each wait is turned into its user-facing text before it starts; the 2007 ms back-off before
  // the second attempt reads as 2 s.
  page.waiting = [&told](const RetryWait& wait) { told.push_back(retryWaitText(wait)); };
  EXPECT_EQ(transcribePage(page).text, "Page text");
  EXPECT_THAT(told, ::testing::ElementsAre("Waiting 20 s: the provider asked us to slow down",
                                           "Waiting 2 s before trying again: AI refused to transcribe"));
}

// A recitation finish on a lines reply leads to a retry that asks for numbered plain lines. Its
// prompt is "P" plus only the numbering sentence, with no position request. The numbers are
// stripped from the text, and no lines come back, with a note saying why.
TEST(Driver, NumberedRetryAsksForNumberedLinesWithoutPositions) {
  ProviderFixture provider;
  provider.fake.script({chatCompletionReply(R"({"lines":[{"box_2d":[1,1,9,9],"text":"First"}]})", "recitation"),
                        chatCompletionReply("1: First\n2: Second")});
  RecordedTiming recorded;
  PageTranscription page = pageFor("openrouter", kGridModel, recorded);
  page.linePositions = true;
  const DriverResult result = transcribePage(page);
  EXPECT_EQ(result.text, "First\nSecond");
  EXPECT_FALSE(result.lines);
  EXPECT_EQ(result.linesMissing, "the numbered retry returned text without line positions");
  const std::string retryPrompt = promptOf(provider.fake.requests().back());
  EXPECT_EQ(retryPrompt, "P\n\nBegin each transcribed line with its line number and a colon, counting "
                         "from 1 at the top, like \"14: I am directed by\".");
}

// The pixel request names the size of the image sent, here 40 by 30. Its boxes become fractions of
// that size: [0,0,20,15] becomes [0,0,0.5,0.5], since 20/40 and 15/30 are both 0.5.
TEST(Driver, PixelRequestNamesTheSizeOfTheImageSent) {
  ProviderFixture provider;
  provider.fake.script({chatCompletionReply(R"([{"box":[0,0,20,15],"text":"Half"}])")});
  RecordedTiming recorded;
  PageTranscription page = pageFor("openai", "gpt-6.1-terra", recorded);
  page.linePositions = true;
  const DriverResult result = transcribePage(page);
  EXPECT_EQ(result.lines->dump(), R"([{"text":"Half","box":[0.0,0.0,0.5,0.5]}])");
  EXPECT_THAT(promptOf(provider.fake.requests()[0]),
              ::testing::HasSubstr("which is 40 pixels wide and 30 pixels high"));
}

// The scripted wait requests a stop and reports the wait as cut short. The back-off after the
// refusal therefore ends the run with CancelledError after one request, with no retry and no
// fallback even though fallback is on.
TEST(Driver, CancellationEndsAWaitAndIsNeverRetried) {
  ProviderFixture provider;
  provider.fake.script({kRefusal, chatCompletionReply("never asked for")});
  std::stop_source stop;
  RecordedTiming recorded;
  PageTranscription page = pageFor("openrouter", "m", recorded);
  page.stop = stop.get_token();
  page.settings.fallbackEnabled = true;
  page.timing.wait = [&](std::chrono::milliseconds, std::stop_token token) {
    stop.request_stop();
    return !token.stop_requested();
  };
  EXPECT_THROW(
      {
        try {
          transcribePage(page);
        } catch (const util::CancelledError& error) {
          EXPECT_STREQ(error.what(), "Request aborted");
          throw;
        }
      },
      util::CancelledError);
  EXPECT_EQ(provider.fake.requests().size(), 1u);

  EXPECT_THROW(transcribePage(page), util::CancelledError);  // stopped before the first attempt
  EXPECT_EQ(provider.fake.requests().size(), 1u);
}

// A destination the allow-list refuses cannot become allowed by waiting: one refusal, no retry,
// no fallback.
TEST(Driver, RefusedDestinationIsNotRetried) {
  // The base URL set here is refused by the destination check. The error must be Invalid and no
  // wait may be recorded, so neither a retry nor the fallback ran.
  RecordedTiming recorded;
  PageTranscription page = pageFor("local", "llava:7b", recorded);
  page.settings.baseUrl = "http://192.0.2.10:8080/v1";
  page.settings.fallbackEnabled = true;
  try {
    transcribePage(page);
    ADD_FAILURE() << "no error";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.kind(), util::ErrorKind::Invalid) << error.what();
  }
  EXPECT_TRUE(recorded.waitsMs.empty());
}

// The real wait returns false when the token fires before the time is up, here after about 20 ms
// of a one-hour wait. It returns true when a 1 ms wait runs out on a token that can never stop.
// randomExtra must stay within 0 to 1000 ms over 50 draws.
TEST(Driver, RealTimingWaitEndsOnStop) {
  const DriverTiming timing = realDriverTiming();
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.request_stop();
  });
  EXPECT_FALSE(timing.wait(std::chrono::hours(1), stop.get_token()));
  EXPECT_TRUE(timing.wait(std::chrono::milliseconds(1), std::stop_token{}));
  for (int i = 0; i < 50; ++i) {
    const auto extra = timing.randomExtra().count();
    EXPECT_TRUE(extra >= 0 && extra <= 1000) << extra;
  }
}

}  // namespace
}  // namespace quillmark::engine
