// A library file exported as PAGE XML: page images at the scan's resolution, documents that
// validate against the 2019-07-15 schema, the clean-up's lines placed on the OCR words with the
// OCR text as the reading "ocr", and nothing of an earlier write-back read as OCR.

#include "core/pdfedit/library_page_xml.hpp"
#include "core/pdfedit/write_back.hpp"
#include "tests/core/pdfedit/library_fixture.hpp"
#include "tests/support/newspaper_page.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/zip_entries.hpp"

#include <gmock/gmock.h>

#include <map>
#include <regex>

namespace quillmark::pdfedit {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::map<std::string, std::string> zipContents(const fs::path& zip) {
  std::map<std::string, std::string> contents;
  for (auto& entry : testing::readZip(zip)) contents[entry.name] = std::move(entry.content);
  return contents;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The region's reading of that index: the text of <TextEquiv index="{i}" ...><Unicode>.
std::string reading(const std::string& xml, int index) {
  const std::regex pattern("<TextEquiv index=\"" + std::to_string(index) + "\"[^>]*>\\s*<Unicode>([^<]*)</Unicode>");
  std::smatch match;
  return std::regex_search(xml, match, pattern) ? match[1].str() : "";
}

using LibraryPageXml = LibraryWithCleanups;

TEST_F(LibraryPageXml, PagesCarryTheirLinesAndValidate) {
  testing::NewspaperPage page;  // scanned at 2 pixels per point
  const std::vector<std::string> column = page.bodyText({36, 40, 250, 200});
  writePdf(page.pdf());
  std::string cleaned;
  for (const std::string& line : column) cleaned += line + "\n";
  storeCleanup(1, "Cleaned first line\n" + cleaned);
  writeBack(context(), id, kFile);  // the written layer must not come back as OCR words
  log.clear();

  const fs::path zip = temp / libraryPageXmlZipName("june.pdf");
  std::vector<std::pair<int, int>> progress;
  EXPECT_EQ(exportLibraryPageXml(context(), folder, kFile, zip,
                                 [&](int done, int total) { progress.emplace_back(done, total); }),
            1);
  EXPECT_EQ(zip.filename(), "june - PAGE XML.zip");
  EXPECT_THAT(progress, ElementsAre(std::pair{0, 1}, std::pair{1, 1}));
  EXPECT_THAT(log, ElementsAre("Exported june.pdf as PAGE XML (1 pages)"));

  auto contents = zipContents(zip);
  ASSERT_EQ(contents.size(), 2U);
  const std::string xml = contents.at("page/june (Page 1).xml");
  EXPECT_THAT(contents.at("june (Page 1).jpg").substr(0, 3), "\xFF\xD8\xFF");
  // 150 dpi at least: the 144-dpi scan is drawn at 150 dpi, 612 x 792 points.
  EXPECT_THAT(xml, HasSubstr("imageFilename=\"june (Page 1).jpg\" imageWidth=\"1275\" imageHeight=\"1650\""));
  EXPECT_THAT(reading(xml, 0), StartsWith("Cleaned first line&#10;" + column[0] + "&#10;" + column[1]));
  EXPECT_THAT(xml, HasSubstr("comments=\"model: PDF text layer (OCR)\""));
  EXPECT_THAT(reading(xml, 1), Not(HasSubstr("Cleaned"))) << "the written layer is not the OCR reading";
  EXPECT_EQ(count(xml, "<TextLine "), static_cast<int>(column.size())) << "each OCR line placed, the new one not";

  const fs::path file = temp / "page.xml";
  std::ofstream(file, std::ios::binary) << xml;
  const auto valid = testing::runProcess(
      "/usr/bin/xmllint", {"--noout", "--schema", QUILLMARK_FIXTURES_DIR "/results/pagecontent-2019-07-15.xsd",
                           file.string()});
  EXPECT_EQ(valid.exitStatus, 0) << valid.err;
}

TEST_F(LibraryPageXml, WithoutACleanupTheWordsAreGroupedIntoLines) {
  testing::NewspaperPage page;
  const std::vector<std::string> left = page.bodyText({36, 40, 250, 100});
  const std::vector<std::string> right = page.bodyText({320, 40, 250, 100});
  writePdf(page.pdf());

  const fs::path zip = temp / "out.zip";
  exportLibraryPageXml(context(), folder, kFile, zip);
  const std::string xml = zipContents(zip).at("page/june (Page 1).xml");
  std::string lines;
  for (const auto* column : {&left, &right}) {
    for (const std::string& line : *column) lines += (lines.empty() ? "" : "&#10;") + line;
  }
  EXPECT_EQ(reading(xml, 0), lines);
  EXPECT_EQ(count(xml, "<TextLine "), static_cast<int>(left.size() + right.size()));
  EXPECT_THAT(xml, HasSubstr("comments=\"model: PDF text layer (OCR)\""));
  EXPECT_EQ(reading(xml, 1), "") << "no second reading without a clean-up";
}

}  // namespace
}  // namespace quillmark::pdfedit
