// quillmark-cli library split, cleanup and cleanups, run as a user runs them: a newspaper page
// made in the test cut into its columns, a page cleaned against a fake provider and stored
// beside the library, and failures that store nothing but still say what they cost.

#include "core/library/doc_hash.hpp"
#include "core/platform/json_file.hpp"
#include "tests/cli/library_verbs.hpp"
#include "tests/support/newspaper_page.hpp"

#include <gmock/gmock.h>

namespace quillmark::cli {
namespace {

using ::testing::HasSubstr;

// Three columns of body text under an invisible OCR layer, over the page's scan.
std::string threeColumnPage() {
  // Lays out three blocks of body text with left values 36, 224 and 412, giving a page that splits
  // into columns.
  testing::NewspaperPage page;
  for (const double left : {36.0, 224.0, 412.0}) page.bodyText({left, 40, 164, 720});
  return page.pdf();
}

TEST_F(LibraryVerbs, SplitPrintsTheColumnPartsAndWritesTheirImages) {
  writeFile("1890/broadsheet.pdf", threeColumnPage());
  writePdf("1890/notice.pdf", {"A single notice\nwith no columns"});
  addedId();

  const auto split = run({"library", "split", "Gazette", "1890/broadsheet.pdf", "--page", "1", "--out",
                          (home / "parts").string(), "--json"});
  ASSERT_EQ(split.exitStatus, 0) << split.err;
  const auto lines = testing::jsonLines(split.out);
  // The first JSON line sums up the split, and its `parts` equals the number of lines that follow.
  // At least three parts must follow, one per column.
  ASSERT_EQ(lines.at(0).at("type"), "split");
  ASSERT_EQ(lines.at(0).at("parts"), lines.size() - 1);
  ASSERT_GE(lines.size(), 4U) << "three columns, each a part at least";
  double lastLeft = -1;
  for (size_t i = 1; i < lines.size(); ++i) {
    const auto& part = lines[i];
    EXPECT_FALSE(part.at("ocrText").get<std::string>().empty());
    // Each part's left edge must be at or to the right of the previous one, within 1e-9, which
    // checks reading order from left to right.
    EXPECT_GE(part.at("rect").at("x0").get<double>(), lastLeft - 1e-9) << "columns in reading order";
    lastLeft = part.at("rect").at("x0").get<double>();
    std::ifstream image(part.at("image").get<std::string>(), std::ios::binary);
    std::string magic(3, '\0');
    image.read(magic.data(), 3);
    // Every part image must start with FF D8 FF, the marker that opens a JPEG file.
    EXPECT_EQ(magic, "\xFF\xD8\xFF") << part.at("image");
  }

  // A page without columns is not split, and the program says it will be cleaned whole.
  const auto whole = run({"library", "split", "Gazette", "1890/notice.pdf", "--page", "1"});
  ASSERT_EQ(whole.exitStatus, 0) << whole.err;
  EXPECT_THAT(whole.out, HasSubstr("not split, the page is cleaned whole"));

  // Asking for a page past the end exits 1, while leaving out `--page` is a usage error, 2.
  const auto noPage = run({"library", "split", "Gazette", "1890/notice.pdf", "--page", "2"});
  EXPECT_EQ(noPage.exitStatus, 1);
  EXPECT_THAT(noPage.err, HasSubstr("1890/notice.pdf has no page 2"));
  EXPECT_EQ(run({"library", "split", "Gazette", "1890/notice.pdf"}).exitStatus, 2) << "--page is required";
}

TEST_F(LibraryVerbs, CleanupStoresThePageAndCleanupsListIt) {
  writePdf("1890/june.pdf", {"Tbe Harringt0n famiiy\narrived", "second page"});
  addedId();
  ASSERT_EQ(run({"library", "index", "Gazette"}).exitStatus, 0);
  // The fake provider answers once with 1000 prompt and 500 completion tokens, which the program
  // reports as $0.010000.
  fake.script({testing::chatCompletionReply("The Harrington family\narrived", "stop",
                                            {{"prompt_tokens", 1000}, {"completion_tokens", 500}})});

  const auto cleaned = run({"library", "cleanup", "Gazette", "1890/june.pdf", "--page", "1", "--provider", "openai",
                            "--model", "gpt-5.4"});
  ASSERT_EQ(cleaned.exitStatus, 0) << cleaned.err;
  // The cleaned text alone goes to stdout. The note with model and cost goes to stderr.
  EXPECT_EQ(cleaned.out, "The Harrington family\narrived\n");
  EXPECT_THAT(cleaned.err, HasSubstr("cleaned page 1 of 1890/june.pdf with gpt-5.4, cost $0.010000"));
  const auto request = fake.requests().at(0).json();
  EXPECT_THAT(request.dump(), HasSubstr("Tbe Harringt0n famiiy")) << "the page's OCR text is sent";
  EXPECT_THAT(request.dump(), HasSubstr("data:image/jpeg;base64,")) << "with a picture of the page";

  // The cleanup is stored under the cache as `<docHash>_p1.json`, keyed by the document hash of
  // its relative path and by page number.
  const std::string hash = library::docHashOf("1890/june.pdf");
  const auto stored = platform::readJsonFile(cache() / "cleanups" / (hash + "_p1.json"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->at("cleanedText"), "The Harrington family\narrived");
  EXPECT_EQ(stored->at("mode"), "text-image");
  EXPECT_EQ(stored->at("cost"), 0.01);

  // Lists each cleaned file with its cleaned pages. Given a file, it prints that file's page
  // records as JSON.
  EXPECT_EQ(run({"library", "cleanups", "Gazette"}).out, "1890/june.pdf\tpages 1\n");
  const auto pages = run({"library", "cleanups", "Gazette", (library / "1890/june.pdf").string(), "--json"});
  ASSERT_EQ(pages.exitStatus, 0) << pages.err;
  const auto record = nlohmann::json::parse(pages.out);
  EXPECT_EQ(record.at("pageNumber"), 1);
  EXPECT_EQ(record.at("cleanedText"), "The Harrington family\narrived");
  // A file with no stored cleanups prints nothing.
  EXPECT_EQ(run({"library", "cleanups", "Gazette", "1890/other.pdf"}).out, "");
}

// Each row gives the page texts, the scripted replies, the expected message, the expected cost
// text and how many requests reached the fake provider.
struct FailedCleanup {
  const char* name;
  std::vector<std::string> pages;
  std::vector<testing::ScriptedReply> replies;
  const char* message;
  const char* cost;  // nullptr: no request was made, so nothing was spent
  size_t requests;
};

class CleanupFailures : public LibraryVerbs, public ::testing::WithParamInterface<FailedCleanup> {};

TEST_P(CleanupFailures, StoreNothingAndSayWhatTheyCost) {
  writePdf("june.pdf", GetParam().pages);
  addedId();
  fake.script(GetParam().replies);
  const auto result = run({"library", "cleanup", "Gazette", "june.pdf", "--page", "1", "--provider", "openai",
                           "--model", "gpt-5.4"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.err, HasSubstr(GetParam().message));
  if (GetParam().cost) {
    EXPECT_THAT(result.err, HasSubstr(GetParam().cost));
  } else {
    EXPECT_THAT(result.err, ::testing::Not(HasSubstr("cost")));
  }
  EXPECT_EQ(fake.requests().size(), GetParam().requests);
  // A failed cleanup writes no file for the page, even when the provider was paid.
  EXPECT_FALSE(fs::exists(cache() / "cleanups" / (library::docHashOf("june.pdf") + "_p1.json")));
}

// BlankPage fails before any request, so no cost is printed. In CutOffAnswer the reply ends with
// finish reason "length": one request was made and paid, so its cost is reported, yet nothing is
// stored.
INSTANTIATE_TEST_SUITE_P(
    LibraryCleanup, CleanupFailures,
    ::testing::Values(
        FailedCleanup{"BlankPage", {"", "text"}, {}, "This page has no text to clean.", nullptr, 0},
        FailedCleanup{"CutOffAnswer",
                      {"Some text on the page"},
                      {testing::chatCompletionReply("Some te", "length",
                                                    {{"prompt_tokens", 1000}, {"completion_tokens", 500}})},
                      "gpt-5.4 was cut off at the Max Tokens limit",
                      "cost $0.010000",
                      1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::cli
