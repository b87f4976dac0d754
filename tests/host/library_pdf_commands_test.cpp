// The document viewer's file tools through the bridge: write-back and restore ask first and do
// nothing when declined; PAGE XML and clippings reach the saved-files road.

#include "host/src/bridge/command_table.hpp"

#include "core/cleanup/cleanup_record.hpp"
#include "core/library/add_library.hpp"
#include "core/library/doc_hash.hpp"
#include "core/platform/app_database.hpp"
#include "core/storage/working_folder.hpp"
#include "core/platform/json_file.hpp"
#include "tests/host/recording_services.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/text_pdf.hpp"

#include <gmock/gmock.h>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using ::testing::HasSubstr;

// Answers every question as told and keeps what was asked.
class AnsweringServices : public RecordingServices {
public:
  // Records each question's message and returns the preset answer. The answer starts as true, and
  // tests can flip it.
  bool askChoice(const std::string&, const ChoiceQuestion& question) override {
    asked.push_back(question.message);
    return answer;
  }
  bool answer = true;
  std::vector<std::string> asked;
};

// A library named Registers holds june.pdf: one page with an image and misread text. One stored
// cleanup for page 1 gives write-back exactly one page to embed.
class LibraryPdfCommands : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(home / "work");
    storage::HandleStore handles(platform::AppDatabase::shared());
    storage::selectWorkingFolder(handles, home / "work");
    fs::create_directories(root);
    std::ofstream(root / "june.pdf", std::ios::binary)
        << testing::textPdf({{.content = testing::drawImage(0, 0, 612, 792) +
                                         testing::drawText(72, 700, "Tbe Harringt0n famiiy", true)}});
    // Adds the folder as a library of the working folder and keeps its id for every command.
    id = library::addLibrary({home / "work", platform::AppDatabase::shared(), {}}, root).library.id;
    cleanup::CleanupRecord record;
    // The cleanup file name joins the document hash and the page as <hash>_p1.json in the
    // library's cleanups cache folder.
    record.docHash = library::docHashOf("june.pdf");
    record.pageNumber = 1;
    record.cleanedText = "The Harrington family";
    record.createdAt = "2026-12-15T10:00:00.000Z";
    fs::create_directories(root / "QUILLMARK_CACHE" / "cleanups");
    platform::writeJsonFile(root / "QUILLMARK_CACHE" / "cleanups" / (record.docHash + "_p1.json"), cleanup::toJson(record));
  }

  CommandReply run(const std::string& command, Json args) {
    // Every command in these tests targets june.pdf in this library.
    args["id"] = id;
    args["relativePath"] = "june.pdf";
    CommandContext context{"win-1", &services};
    return CommandTable::standard().run(command, args.dump(), context);
  }

  // Reads a whole file, so the PDF can be compared byte for byte before and after.
  std::string bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  testing::TempFolder home;
  testing::ScopedEnvironment homeVariable{"HOME", home.path().string()};
  testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", (home / ".local/share").string()};
  fs::path root = home / "Registers";
  std::string id;
  AnsweringServices services;
};

TEST_F(LibraryPdfCommands, WriteBackAndRestoreAskFirst) {
  const std::string original = bytes(root / "june.pdf");
  // Declining must change nothing: the reply says written false, the PDF keeps its bytes, and no
  // backup appears.
  services.answer = false;
  const auto declined = run("library_write_back", Json::object());
  ASSERT_TRUE(declined.ok) << declined.payload;
  EXPECT_EQ(Json::parse(declined.payload), (Json{{"written", false}}));
  // The question counts the cleanups it would embed, here one.
  EXPECT_THAT(services.asked.at(0), HasSubstr("Embed 1 AI cleanup into the original PDF?"));
  EXPECT_EQ(bytes(root / "june.pdf"), original);
  EXPECT_FALSE(fs::exists(root / "june.bak.pdf"));

  services.answer = true;
  const auto written = run("library_write_back", Json::object());
  ASSERT_TRUE(written.ok) << written.payload;
  // Accepted: one page written, none skipped, and a backup created.
  EXPECT_EQ(Json::parse(written.payload),
            (Json{{"written", true}, {"pagesWritten", 1}, {"pagesSkipped", 0}, {"backupCreated", true}}));
  EXPECT_NE(bytes(root / "june.pdf"), original);

  // Restore also asks first. With the answer still true, it puts back the exact original bytes.
  const auto restored = run("library_restore_backup", Json::object());
  ASSERT_TRUE(restored.ok) << restored.payload;
  EXPECT_THAT(services.asked.back(), HasSubstr("Restore the original PDF from its .bak.pdf backup?"));
  EXPECT_EQ(bytes(root / "june.pdf"), original);

  // The first restore used up the backup, so a second restore fails with an OperationError.
  const auto again = run("library_restore_backup", Json::object());
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.payload, "OperationError: No backup found \u2014 nothing to restore");
}

TEST_F(LibraryPdfCommands, PageXmlAndClipsAreSavedAsDownloads) {
  // The PAGE XML export names the zip after the document and reports progress as done of total
  // pages.
  const auto exported = run("library_page_xml", Json::object());
  ASSERT_TRUE(exported.ok) << exported.payload;
  EXPECT_EQ(Json::parse(exported.payload).at("saved").at("name"), "june - PAGE XML.zip");
  EXPECT_EQ(services.eventsNamed("qm:library-page-xml-progress").back().payload,
            (Json{{"relativePath", "june.pdf"}, {"done", 1}, {"total", 1}}));

  const auto clipped = run("library_clip", {{"pageNumber", 1},
                                            {"regions", {{{"x", 36}, {"y", 36}, {"width", 200}, {"height", 100}}}}});
  ASSERT_TRUE(clipped.ok) << clipped.payload;
  // The clip is named after the library folder and the document.
  EXPECT_EQ(Json::parse(clipped.payload).at("saved").at("name"), "Registers - june.png");
  // Both exports went through the saved-files road, the zip first and then the PNG.
  const auto saved = services.saved();
  ASSERT_EQ(saved.size(), 2U);
  // A PNG file's signature spells PNG in bytes 1 to 3.
  EXPECT_EQ(saved[1].content.substr(1, 3), "PNG");

  // No regions is refused with a hint rather than an empty image.
  const auto empty = run("library_clip", {{"pageNumber", 1}, {"regions", Json::array()}});
  EXPECT_EQ(empty.payload, "OperationError: No clips yet. Drag on the page to start.");
}

}  // namespace
}  // namespace quillmark::host
