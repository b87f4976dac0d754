/*
 * Checks the naming rules an export uses: the output file's name, built from the batch name and a
 * local time, the round trip between format ids and formats, and the base names given to pages
 * inside multi-file exports. The page-name cases run as one parameterized suite, each listing
 * input records and the expected names in the same order.
 */
#include "core/results/export_names.hpp"
#include "core/util/error.hpp"
#include "tests/core/results/export_fixture.hpp"

#include <gtest/gtest.h>

#include <ctime>

namespace quillmark::results {
namespace {

using testing::imagePage;
using testing::pdfPage;

// Builds the time point from local calendar fields through mktime; tm_isdst -1 lets mktime settle
// daylight saving, so the expected "14-05" holds in any time zone the test runs in.
std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&fields));
}

TEST(ExportNames, OutputFileNamesCarryTheSafeBatchNameAndTheLocalTime) {
  const auto time = localTime(2026, 3, 7, 14, 5);
  // Colon and slash each become a hyphen ("Letters: 1850/51" gives "Letters- 1850-51"), the time
  // is written year-month-day_hour-minute, and PAGE XML puts " - PAGE XML" before ".zip".
  EXPECT_EQ(outputFileName(ExportFormat::Pdf, "Letters: 1850/51", time), "Letters- 1850-51 - 2026-03-07_14-05.pdf");
  EXPECT_EQ(outputFileName(ExportFormat::PageXml, "Diary", time), "Diary - 2026-03-07_14-05 - PAGE XML.zip");
  // An empty or white-space-only batch name falls back to "Transcriptions".
  EXPECT_EQ(outputFileName(ExportFormat::TxtZip, "", time), "Transcriptions - 2026-03-07_14-05.zip");
  // The name is trimmed to "<>|", and each of those three characters becomes a hyphen; the result
  // is not empty, so no fallback applies.
  EXPECT_EQ(outputFileName(ExportFormat::Csv, "  <>|  ", localTime(2026, 12, 31, 9, 0)),
            "--- - 2026-12-31_09-00.csv");
  EXPECT_EQ(outputFileName(ExportFormat::Txt, " \t ", time), "Transcriptions - 2026-03-07_14-05.txt");
}

// Every listed id must parse and map back to itself; an unknown id throws util::Error naming it,
// and FAIL catches a call that returns instead.
TEST(ExportNames, FormatIdsRoundTripAndOthersAreRefused) {
  for (const char* id : {"pdf-with-images", "txt-zip", "csv", "pdf", "txt", "page-xml"}) {
    EXPECT_STREQ(exportFormatId(parseExportFormat(id)), id);
  }
  try {
    parseExportFormat("docx");
    FAIL() << "docx was accepted";
  } catch (const util::Error& error) {
    EXPECT_STREQ(error.what(), "Unknown format: docx");
  }
}

struct BaseNameCase {
  const char* name;
  std::vector<storage::TranscriptionRecord> records;
  std::vector<std::string> expected;
};

class UniqueBaseNames : public ::testing::TestWithParam<BaseNameCase> {};

TEST_P(UniqueBaseNames, GivesEachPageASafeNameNoOtherEntryHas) {
  EXPECT_EQ(uniqueBaseNames(GetParam().records), GetParam().expected);
}

// Names compare case-insensitively with the last extension dropped; the first holder keeps the
// bare name and later ones get " (n)" with n skipping any name already used ("a (3)" when "a (2)"
// came first), even stacking onto a real "a (2)"; PDF pages take the parent's stem plus the page;
// device names get a leading underscore, and each forbidden or control character becomes a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueBaseNames,
    ::testing::Values(
        BaseNameCase{"CaseInsensitiveRepeat", {imagePage("scan.jpg", ""), imagePage("SCAN.jpg", "")}, {"scan", "SCAN (2)"}},
        BaseNameCase{"ThirdRepeat",
                     {imagePage("a.jpg", ""), imagePage("a.png", ""), imagePage("A.pdf", "")},
                     {"a", "a (2)", "A (3)"}},
        // A generated name must not collide with a page that really has that name.
        BaseNameCase{"GeneratedNameAlreadyTaken",
                     {imagePage("a.jpg", ""), imagePage("a.png", ""), imagePage("a (2).jpg", "")},
                     {"a", "a (2)", "a (2) (2)"}},
        BaseNameCase{"TakenBeforeGenerated",
                     {imagePage("a (2).jpg", ""), imagePage("a.jpg", ""), imagePage("a.png", "")},
                     {"a (2)", "a", "a (3)"}},
        BaseNameCase{"PdfPagesUseTheParentStem",
                     {pdfPage("Register.v2.pdf", 3, ""), pdfPage("Register.v2.pdf", 4, "")},
                     {"Register.v2 (Page 3)", "Register.v2 (Page 4)"}},
        BaseNameCase{"DeviceNames",
                     {imagePage("con.png", ""), imagePage("NUL.tar.gz", ""), imagePage("com\xC2\xB9.jpg", ""),
                      imagePage("console.jpg", ""), imagePage("lpt0.jpg", "")},
                     {"_con", "_NUL.tar", "_com\xC2\xB9", "console", "lpt0"}},
        BaseNameCase{"ForbiddenAndControlCharacters",
                     {imagePage("a:b*c?\"d\x01|e.jpg", ""), imagePage("no-extension", "")},
                     {"a-b-c--d--e", "no-extension"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::results
