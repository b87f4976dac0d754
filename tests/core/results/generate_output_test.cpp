/*
 * Runs generateOutput end to end on a batch written through the storage layer, then checks the
 * files it leaves in the output folder. The SavedBatch fixture saves four pages and one version
 * once per test, and request reloads them from disk so each export sees only what storage kept.
 * Zip entries are read back with readZip, PAGE XML is checked against the schema with xmllint, and
 * the later tests cover refusals, cancellation, same-minute exports and the removal of partial
 * files.
 */
#include "core/results/generate_output.hpp"
#include "core/results/page_xml_export.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_store.hpp"
#include "core/storage/versions.hpp"
#include "core/util/error.hpp"
#include "tests/core/results/export_fixture.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::results {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A batch saved through storage as a run saves it: two images, a two-page PDF, one version.
class SavedBatch : public ::testing::Test {
protected:
  // The source folder holds only scan.jpg (400 x 300) and a two-page PDF of letter and A4 size; no
  // file is written for SCAN.jpg, which the PAGE XML tests rely on to have a page left out.
  void SetUp() override {
    source_ = folder_ / "source";
    fs::create_directories(source_);
    writeBytes(source_ / "scan.jpg", jpegImage(400, 300));
    writeSourcePdf(source_ / "book.pdf", {{612, 792}, {595, 842}});
    // The batch name carries a colon and a slash, which the output file name turns into hyphens.
    storage::NewBatch batch{{{"img1", "scan.jpg", "image", std::nullopt, std::nullopt},
                             {"img2", "SCAN.jpg", "image", std::nullopt, std::nullopt},
                             {"doc", "book.pdf", "pdf", 2, std::nullopt}},
                            "openai", 2, "Letters: 1850/51"};
    const auto manifest = storage::createBatch(folder_.path(), batch);
    batchId_ = manifest.id;
    const fs::path batchFolder = storage::batchFolder(folder_.path(), batchId_);
    auto placed = imagePage("scan.jpg", "first");
    // The box is fractions of the image: on the 400 x 300 source, 0.1, 0.1, 0.5, 0.2 maps to x 40
    // to 200 and y 30 to 60, the coordinates the PAGE XML test expects.
    placed.positions = storage::Json{{"source", "gemini"},
                                     {"lines", {{{"text", "first"}, {"box", {0.1, 0.1, 0.5, 0.2}}}}}};
    writePage(batchFolder, "img1", placed);
    writePage(batchFolder, "img2", imagePage("SCAN.jpg", "second"));
    writePage(batchFolder, "doc-page-1", pdfPage("book.pdf", 1, "page one"));
    writePage(batchFolder, "doc-page-2", pdfPage("book.pdf", 2, "page two"));
    // One other reading of img1, which shows up as "VERSION: model-b" in scan.txt and as TextEquiv
    // index 1 in page/scan.xml.
    storage::saveVersion(batchFolder, version("img1", "model-b", "other reading"));
  }

  // Sets fileId to the id the record is stored under, the same id that the version record names,
  // so that loadExportVersions can match versions to pages.
  static void writePage(const fs::path& batchFolder, const std::string& id, storage::TranscriptionRecord record) {
    record.fileId = id;
    storage::writeTranscription(batchFolder, id, record);
  }

  // Reads the batch back through loadBatch rather than reusing the records built in SetUp;
  // versions are loaded only when asked, so the default request carries none.
  ExportRequest request(ExportFormat format, bool withVersions = false) {
    const auto batch = storage::loadBatch(folder_.path(), batchId_);
    ExportRequest request;
    request.format = format;
    request.records = batch->transcriptions;
    request.batchName = batch->manifest.name;
    request.sourceFolder = source_;
    if (withVersions) {
      request.versions = loadExportVersions(storage::batchFolder(folder_.path(), batchId_), request.records);
    }
    return request;
  }

  quillmark::testing::TempFolder folder_;
  fs::path source_;
  std::string batchId_;
};

// Entries must be stored uncompressed, and the case-insensitive clash between scan.jpg and
// SCAN.jpg must yield "scan" and "SCAN (2)".
TEST_F(SavedBatch, TxtZipHoldsStoredUtf8EntriesUnderUniqueNames) {
  const auto result = generateOutput(request(ExportFormat::TxtZip, true), folder_ / "out");
  ASSERT_TRUE(result.path);
  EXPECT_EQ(result.path->parent_path(), folder_ / "out");
  EXPECT_TRUE(result.path->filename().string().starts_with("Letters- 1850-51 - ")) << *result.path;
  std::vector<std::string> names;
  for (const auto& entry : readZip(*result.path)) {
    names.push_back(entry.name);
    EXPECT_TRUE(entry.stored) << entry.name;
    if (entry.name == "scan.txt") {
      EXPECT_NE(entry.content.find("VERSION: model-b"), std::string::npos);
    }
  }
  // The expected order puts the PDF's pages before the images, though they were saved after them.
  EXPECT_EQ(names, (std::vector<std::string>{"book (Page 1).txt", "book (Page 2).txt", "scan.txt", "SCAN (2).txt"}));
  // Exactly one file in the folder means no partial or temporary file is left next to the zip.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "out"), fs::directory_iterator()), 1);
}

TEST_F(SavedBatch, PageXmlZipValidatesWithSizesFromTheSourceFiles) {
  fs::remove(source_ / "SCAN.jpg");
  const auto result = generateOutput(request(ExportFormat::PageXml, true), folder_ / "out");
  ASSERT_TRUE(result.path);
  EXPECT_TRUE(result.path->filename().string().ends_with(" - PAGE XML.zip"));
  EXPECT_EQ(result.leftOut, std::vector<std::string>{"SCAN.jpg"});
  // The count 4 is the number of pages asked for; one left out gives the singular message naming
  // the file.
  EXPECT_EQ(pageXmlLeftOutMessage(result.leftOut, 4),
            "PAGE XML left out 1 page whose image isn\u2019t in the source folder: SCAN.jpg.");
  const auto entries = readZip(*result.path);
  ASSERT_EQ(entries.size(), 3u);
  // PDF page sizes come from points at 300 per 72: 612 x 792 gives 2550 x 3300, and 595 x 842
  // gives 2479.17 x 3508.33, written as 2479 x 3508.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"page/book (Page 1).xml", "imageWidth=\"2550\" imageHeight=\"3300\""},
      {"page/book (Page 2).xml", "imageWidth=\"2479\" imageHeight=\"3508\""},
      {"page/scan.xml", "imageWidth=\"400\" imageHeight=\"300\""}};
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].first);
    EXPECT_TRUE(entries[i].stored);
    EXPECT_NE(entries[i].content.find(expected[i].second), std::string::npos) << entries[i].content;
    // Each entry is written to its own file because xmllint validates a path.
    const fs::path xml = folder_ / ("page" + std::to_string(i) + ".xml");
    writeBytes(xml, entries[i].content);
    runTool("/usr/bin/xmllint",
            {"--noout", "--schema", QUILLMARK_FIXTURES_DIR "/results/pagecontent-2019-07-15.xsd", xml.string()});
  }
  EXPECT_NE(entries[2].content.find("<TextEquiv index=\"1\" comments=\"model: model-b\">"), std::string::npos);
  // The model's box, mapped onto the 400 x 300 source image.
  EXPECT_NE(entries[2].content.find("<TextLine id=\"r1l1\" custom=\"quillmark {source:gemini; estimated:true;}\">\n"
                                    "        <Coords points=\"40,30 200,30 200,60 40,60\"/>"),
            std::string::npos)
      << entries[2].content;
}

// With no source image for any page, no zip is made and all four pages are reported as left out.
TEST_F(SavedBatch, PageXmlWithoutAnySourceImageWritesNothing) {
  auto all = request(ExportFormat::PageXml);
  all.sourceFolder = folder_ / "empty";
  fs::create_directories(*all.sourceFolder);
  const auto result = generateOutput(all, folder_ / "out");
  EXPECT_FALSE(result.path);
  EXPECT_EQ(result.leftOut.size(), 4u);
  // fs::is_empty would throw on a missing path, so this also shows that the output folder exists
  // even when nothing is written.
  EXPECT_TRUE(fs::is_empty(folder_ / "out"));
  EXPECT_EQ(pageXmlLeftOutMessage(result.leftOut, 4),
            "PAGE XML needs the original images, and none of these pages\u2019 images are in the source folder, so "
            "nothing was exported.");
}

// Three refusals: PAGE XML without a source folder throws the kPageXmlNeedsSource message, an
// export of no records throws util::Error, and a stop requested before the call throws
// CancelledError.
TEST_F(SavedBatch, RefusedAndFailedExportsLeaveNothingBehind) {
  auto noSource = request(ExportFormat::PageXml);
  noSource.sourceFolder.reset();
  try {
    generateOutput(noSource, folder_ / "out");
    FAIL() << "PAGE XML without a source folder was exported";
  } catch (const util::Error& error) {
    EXPECT_STREQ(error.what(), kPageXmlNeedsSource);
  }
  auto empty = request(ExportFormat::Csv);
  empty.records.clear();
  EXPECT_THROW(generateOutput(empty, folder_ / "out"), util::Error);

  std::stop_source stop;
  stop.request_stop();
  EXPECT_THROW(generateOutput(request(ExportFormat::PdfWithImages), folder_ / "out", stop.get_token()),
               util::CancelledError);
  // None of the three may leave a file behind, whether or not the output folder was created.
  EXPECT_TRUE(!fs::exists(folder_ / "out") || fs::is_empty(folder_ / "out"));
}

// Two exports in the same minute would share a name; the second must get a path of its own rather
// than replace the first.
TEST_F(SavedBatch, ExportingAgainInTheSameMinuteKeepsTheFirstFile) {
  auto csv = request(ExportFormat::Csv);
  const auto first = generateOutput(csv, folder_ / "out");
  csv.records.pop_back();
  const auto second = generateOutput(csv, folder_ / "out");
  ASSERT_TRUE(first.path && second.path);
  EXPECT_NE(*first.path, *second.path);
  const std::string csv1 = readBytes(*first.path);
  const std::string csv2 = readBytes(*second.path);
  // The second export has one record fewer, so its file has one line fewer, which tells the two
  // files apart.
  EXPECT_EQ(std::count(csv1.begin(), csv1.end(), '\n'), 4) << "the first export is not replaced";
  EXPECT_EQ(std::count(csv2.begin(), csv2.end(), '\n'), 3);
}

TEST_F(SavedBatch, AnExportClearsPartialsThatKilledExportsLeftAndNothingElse) {
  fs::create_directories(folder_ / "out");
  // Backdating by two hours makes these partials look abandoned; fresh.pdf.part keeps its current
  // time and so counts as still being written.
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
  const char* names[] = {"Letters - 2026-01-01_10-00.pdf.part", "Letters - PAGE XML.zip.part",  // a killed export's
                         "fresh.pdf.part",                                                      // one still running
                         "notes.odt.part", "Letters.pdf"};                                      // not ours
  for (const char* name : names) {
    writeBytes(folder_ / "out" / name, "x");
    if (std::string_view(name) != "fresh.pdf.part") fs::last_write_time(folder_ / "out" / name, longAgo);
  }
  ASSERT_TRUE(generateOutput(request(ExportFormat::Csv), folder_ / "out").path);
  // Only the old partials named like this batch's exports are removed; the recent partial, the one
  // with another name and the finished PDF stay.
  EXPECT_FALSE(fs::exists(folder_ / "out" / names[0]));
  EXPECT_FALSE(fs::exists(folder_ / "out" / names[1]));
  for (const char* kept : {"fresh.pdf.part", "notes.odt.part", "Letters.pdf"}) {
    EXPECT_TRUE(fs::exists(folder_ / "out" / kept)) << kept;
  }
}

}  // namespace
}  // namespace quillmark::results
