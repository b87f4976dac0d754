// A library PDF opened for the viewer: each missing piece is told in the viewer's words, and
// words are placed only on a page whose text is the page's own.

#include "core/library/add_library.hpp"
#include "core/platform/app_database.hpp"
#include "core/util/error.hpp"
#include "core/viewer/viewer_document.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/text_pdf.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::viewer {
namespace {

namespace fs = std::filesystem;

class ViewerDocumentTest : public ::testing::Test {
protected:
  ViewerDocumentTest() {
    fs::create_directories(temp / "work");
    fs::create_directories(temp / "Gazette");
    database = platform::AppDatabase::Open(temp / "app.db");
  }
  library::LibraryContext context() { return {temp / "work", *database, {}}; }
  void write(const std::string& relativePath, const std::vector<testing::TextPdfPage>& pages) {
    const fs::path path = temp / "Gazette" / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << testing::textPdf(pages);
  }
  std::string id() { return library::addLibrary(context(), temp / "Gazette").library.id; }

  testing::TempFolder temp;
  std::unique_ptr<platform::AppDatabase> database;
};

TEST_F(ViewerDocumentTest, MissingPiecesAreToldInTheViewersWords) {
  write("1890/Issue 1.pdf", {{612, 792, testing::drawText(72, 700, "Gazette")}});
  const std::string library = id();
  const std::vector<std::pair<std::string, std::string>> cases{
      {"no-such-library", "Library not found"},
      {library + "|1890/Issue 2.pdf", "File not found: 1890/Issue 2.pdf"},
      {library + "|../Gazette/1890/Issue 1.pdf", "File not found: ../Gazette/1890/Issue 1.pdf"},
  };
  for (const auto& [asked, message] : cases) {
    const auto bar = asked.find('|');
    const std::string libraryId = asked.substr(0, bar);
    const std::string path = bar == std::string::npos ? "1890/Issue 1.pdf" : asked.substr(bar + 1);
    try {
      openViewerDocument(context(), libraryId, path);
      ADD_FAILURE() << asked;
    } catch (const util::Error& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
  const ViewerDocument opened = openViewerDocument(context(), library, "1890/Issue 1.pdf");
  EXPECT_EQ(opened.text.pages.size(), 1U);
  EXPECT_EQ(viewerPageItems(opened, 1).size(), 1U);
}

TEST_F(ViewerDocumentTest, ATranscriptionPageGetsNoWordsToHighlight) {
  // A transcription export: the typed pages first, the scan (blank) last; the text is read as
  // the scan's, where no word of it is drawn.
  write("letter.pdf", {{612, 792, testing::drawText(72, 700, "Transcription: Dear Sir")}, {612, 792, ""}});
  const ViewerDocument opened = openViewerDocument(context(), id(), "letter.pdf");
  ASSERT_EQ(opened.text.pages.size(), 2U);
  ASSERT_TRUE(opened.text.pages[1].textSource.has_value());
  EXPECT_TRUE(viewerPageItems(opened, 1).empty());
  EXPECT_TRUE(viewerPageItems(opened, 2).empty());
}

}  // namespace
}  // namespace quillmark::viewer
