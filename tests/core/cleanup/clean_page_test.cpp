// Cleaning one library page against a loopback provider: a newspaper page cut into parts that
// are cleaned side by side and joined again, what a failing part or a removed library does to
// the page, and what the requests cost.

#include "core/cleanup/clean_page.hpp"
#include "core/cleanup/part_answers.hpp"
#include "core/cleanup/removed_library_error.hpp"
#include "core/cleanup/split_page.hpp"
#include "tests/support/fake_providers.hpp"
#include "tests/support/newspaper_page.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>

namespace quillmark::cleanup {
namespace {

using testing::ScriptedReply;

struct JoinCase {
  const char* name;
  std::vector<std::string> answers;
  std::string joined;
};

const JoinCase kJoinCases[] = {
    {"HyphenatedWordIsClosed", {"The fam-", "ily was"}, "The family was"},
    {"SentenceEndStartsAParagraph", {"end.", "new item"}, "end.\n\nnew item"},
    {"OpenSentenceGoesOnAfterASpace", {"and", "then"}, "and then"},
    {"CapitalStartsAParagraph", {"the bridge", "The mayor"}, "the bridge\n\nThe mayor"},
    {"ClosingQuoteEndsASentence", {"he said \u201Cno\u201D", "and left"}, "he said \u201Cno\u201D\n\nand left"},
    {"HyphenAfterADigitIsKept", {"1850-", "one"}, "1850- one"},
    {"EmptyAnswersAreSkippedAndAnswersTrimmed", {"  The fam-\n", "", " \n", "ily was "}, "The family was"},
};

class PartJoining : public ::testing::TestWithParam<JoinCase> {};

TEST_P(PartJoining, FollowsTheTextAcrossParts) {
  EXPECT_EQ(joinPartAnswers(GetParam().answers), GetParam().joined);
}

INSTANTIATE_TEST_SUITE_P(Answers, PartJoining, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A provider that answers each part by the text it was sent: the reply set for the first part
// text found in the request, so parts cleaned side by side get their own answers.
class PartProvider {
public:
  PartProvider() {
    server_.server().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
      ScriptedReply reply = testing::errorReply(500, "no answer for this part");
      {
        std::lock_guard lock(mutex_);
        ++requests_;
        for (const auto& [text, answer] : replies_) {
          if (request.body.find(text) != std::string::npos) reply = answer;
        }
      }
      response.status = reply.status;
      response.set_content(reply.body, "application/json");
    });
    server_.start();
  }

  void answer(const std::string& firstLine, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    replies_[firstLine] = std::move(reply);
  }
  int requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::string baseUrl() const { return server_.baseUrl(); }

private:
  testing::LoopbackServer server_;
  mutable std::mutex mutex_;
  std::map<std::string, ScriptedReply> replies_;
  int requests_ = 0;
};

const nlohmann::json kUsage = {{"prompt_tokens", 1000}, {"completion_tokens", 1000}};

ScriptedReply answerWith(const std::string& text, const std::string& finish = "stop") {
  return testing::chatCompletionReply(text, finish, kUsage);
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Three columns of text, each one part, and a page number in the margin beside them.
std::string newspaperPdf() {
  testing::NewspaperPage page;
  for (const double left : {36.0, 206.0, 376.0}) page.bodyText({left, 40, 160, 720});
  page.line(566, 760, {"12"}, 8);
  return page.pdf({.pixelsPerPoint = 3});
}

class LibraryPageCleaning : public ::testing::Test {
protected:
  LibraryPageCleaning() : endpoint_("QUILLMARK_ENDPOINT_OPENAI", provider.baseUrl()) {
    std::ofstream(folder / "page.pdf", std::ios::binary) << newspaperPdf();
    images::PdfDocument document = images::PdfDocument::open(folder / "page.pdf");
    parts = *splitPage(document, 1).parts;
    request.pdf = folder / "page.pdf";
    request.cleanup.ocrText = std::string(kSplitTextLength, 'x');  // long enough to be cut
    request.cleanup.mode = "text-image";
    request.cleanup.providerName = "openai";
    request.cleanup.apiKey = "KEY";
    request.cleanup.primaryModel.model = "gpt-5.4";
    request.cleanup.primaryModel.maxTokens = 8000;
    request.cleanup.primaryModel.prompt = "P";
  }

  void answerParts(const std::vector<ScriptedReply>& replies) {
    for (size_t i = 0; i < parts.size() && i < replies.size(); ++i) provider.answer(firstLine(parts[i].ocrText), replies[i]);
  }

  // What one request answered with kUsage costs, as the provider client prices it.
  double oneRequestCost() {
    provider.answer("price probe", answerWith("probe"));
    engine::CleanupPageRequest probe = request.cleanup;
    probe.ocrText = "price probe";
    probe.mode = "text";
    return engine::cleanupPage(probe).cost.value();
  }

  PartProvider provider;
  testing::TempFolder folder;
  std::vector<PagePart> parts;
  LibraryPageRequest request;
  RemovedCheck notRemoved = [] { return false; };

private:
  testing::ScopedEnvironment endpoint_;
};

TEST_F(LibraryPageCleaning, ALargePageIsCleanedInPartsAndJoined) {
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_TRUE(parts[3].small);  // only the page number: an empty answer is fine
  answerParts({answerWith("The fam-"), answerWith("ily was here"), answerWith("Then more."), answerWith("")});
  const double unit = oneRequestCost();

  const LibraryPageResult result = cleanLibraryPage(notRemoved, request);

  EXPECT_EQ(result.cleanedText, "The family was here\n\nThen more.");
  EXPECT_EQ(result.pieces, 4);
  EXPECT_EQ(result.model, "gpt-5.4");
  EXPECT_NEAR(result.cost.value(), 4 * unit, 1e-12);
}

TEST_F(LibraryPageCleaning, AFailingPartFailsThePageWithWhatItCost) {
  // The second part is cut off at the output limit: rejected, but paid for.
  answerParts({answerWith("one"), answerWith("half a col", "length"), answerWith("three"), answerWith("")});
  const double unit = oneRequestCost();
  try {
    cleanLibraryPage(notRemoved, request);
    FAIL() << "the page should fail";
  } catch (const RemovedLibraryError&) {
    FAIL() << "not a removed library";
  } catch (const engine::CleanupError& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("Part 2 of 4 of the page failed, so nothing was saved: gpt-5.4 "
                                                      "was cut off at the Max Tokens limit"))
        << error.what();
    // Parts that finished before the failure count too; those stopped after it cost nothing.
    EXPECT_GE(error.cost().value(), unit - 1e-12);
    EXPECT_LE(error.cost().value(), 4 * unit + 1e-12);
  }
}

TEST_F(LibraryPageCleaning, ARemovedLibraryRefusesBeforeAnyRequest) {
  try {
    cleanLibraryPage([] { return true; }, request);
    FAIL() << "the page should be refused";
  } catch (const RemovedLibraryError& error) {
    EXPECT_STREQ(error.what(), kRemovedLibraryMessage);
  }
  EXPECT_EQ(provider.requests(), 0);
}

TEST_F(LibraryPageCleaning, ALibraryRemovedWhilePartsRunStopsTheRestAndKeepsTheirCost) {
  answerParts({answerWith("one"), answerWith("two"), answerWith("three"), answerWith("")});
  const double unit = oneRequestCost();
  std::atomic<int> checks = 0;  // removed right after the first part was let through
  try {
    cleanLibraryPage([&checks] { return checks++ > 0; }, request);
    FAIL() << "the page should be refused";
  } catch (const RemovedLibraryError& error) {
    EXPECT_STREQ(error.what(), kRemovedLibraryMessage);
    EXPECT_GE(error.cost().value(), unit - 1e-12);  // the parts already sent were answered
  }
  EXPECT_EQ(provider.requests(), 1 + 1);  // the probe and the one part let through
}

TEST_F(LibraryPageCleaning, APageThatCannotBeDrawnIsNotSent) {
  std::ofstream(folder / "page.pdf", std::ios::binary) << "not a PDF";
  request.cleanup.ocrText = "short page";
  try {
    cleanLibraryPage(notRemoved, request);
    FAIL() << "the page should fail";
  } catch (const util::Error& error) {
    EXPECT_STREQ(error.what(), "Failed to render page image");
  }
  EXPECT_EQ(provider.requests(), 0);
}

}  // namespace
}  // namespace quillmark::cleanup
