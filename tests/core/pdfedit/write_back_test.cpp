// Write-back of clean-ups into library PDFs, checked with other programs' eyes: pdftotext finds
// every cleaned word on its page, qpdf finds the file sound (and still encrypted), the pages
// draw the same pixels, and the library's own reading still returns the original OCR. Restore
// gives back the original bytes.

#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/images/pdf_document.hpp"
#include "core/library/add_library.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/pdf_text_reader.hpp"
#include "core/pdfedit/library_pdf.hpp"
#include "core/pdfedit/winansi_text.hpp"
#include "core/pdfedit/write_back.hpp"
#include "core/platform/file_bytes.hpp"
#include "tests/core/pdfedit/library_fixture.hpp"
#include "tests/support/blank_pdf.hpp"
#include "tests/support/pdf_syntax.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/text_pdf.hpp"

#include <gmock/gmock.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <fstream>
#include <unistd.h>
#include <map>
#include <regex>

namespace quillmark::pdfedit {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// Reads the whole file, so the PDF and its backup can be compared byte for byte with the original.
std::string bytesOf(const fs::path& path) {
  std::string bytes;
  platform::readFileInto(path, bytes);
  return bytes;
}

// One word of pdftotext's -bbox output: its text and the top-left corner of its box, measured from
// the page's top left.
struct Word {
  std::string text;
  double xMin = 0;
  double yMin = 0;
};

// Undoes the five XML entities pdftotext writes. "&amp;" goes last, so "&amp;lt;" becomes "&lt;"
// and not "<"; each search resumes one past the replacement, so a produced character is never
// matched again.
std::string unescaped(std::string text) {
  for (const auto& [entity, character] : {std::pair{"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"},
                                          {"&amp;", "&"}}) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::string(entity).size(), character);
    }
  }
  return text;
}

// pdftotext -bbox: the words of each page with where they start, from the top left.
std::map<int, std::vector<Word>> wordsByPage(const fs::path& pdf) {
  // EXPECT rather than ASSERT: a failed run is reported, and its output is still parsed.
  const auto run = testing::runProcess("/usr/bin/pdftotext", {"-bbox", pdf.string(), "-"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::map<int, std::vector<Word>> pages;
  // Incremented at each page tag, so the first page's words are stored under 1, matching the page
  // numbers the tests pass to at().
  int page = 0;
  // Either a page tag or a word element, whose xMin must come before yMin; the other attributes
  // are skipped by the [^>]* before the text.
  const std::regex pattern(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), pattern); it != std::sregex_iterator(); ++it) {
    // The whole match tells which alternative matched; a page tag carries no groups.
    if ((*it)[0].str() == "<page ") {
      ++page;
      continue;
    }
    // Only pages with at least one word get an entry, so at() on a wordless page throws.
    pages[page].push_back({unescaped((*it)[3].str()), std::stod((*it)[1].str()), std::stod((*it)[2].str())});
  }
  return pages;
}

std::vector<std::string> textsOf(const std::vector<Word>& words) {
  std::vector<std::string> texts;
  for (const Word& word : words) texts.push_back(word.text);
  return texts;
}

// Renders every page at 100; clone() makes each kept page own its pixels, whatever buffer
// renderPixels returns.
std::vector<cv::Mat> renderedPages(const fs::path& pdf) {
  auto document = images::PdfDocument::open(pdf);
  std::vector<cv::Mat> pages;
  for (int page = 1; page <= document.pageCount(); ++page) pages.push_back(document.renderPixels(page, 100).clone());
  return pages;
}

// Each page's text as the library's own reader gives it, the baseline that write-back must leave
// unchanged.
std::vector<std::string> libraryTexts(const fs::path& pdf) {
  std::vector<std::string> texts;
  for (const auto& page : library::PdfTextReader().read(pdf)) texts.push_back(page.text);
  return texts;
}

// Two pages under one shared, inherited /Resources. Page 1's content scales the drawing and
// never restores it, as careless writers do: text added after it without q ... Q would land
// twice as far out. Page 2 draws a picture under its invisible OCR layer.
std::string inheritedResourcesPdf() {
  // "cm" doubles the scale with no q ... Q around it, and "3 Tr" makes the text invisible; the Td
  // at 20 300 lands at 40 600 in page space.
  const std::string page1 = "2 0 0 2 0 0 cm BT /F1 12 Tf 3 Tr 20 300 Td (Tbe famiiy) Tj ET\n";
  const std::string page2 = testing::drawImage(0, 0, 612, 792) + testing::drawText(72, 700, "Harringt0n arrived", true);
  // The references count the list from 1: catalog 1, Pages 2, font 3, pages 4 and 5, their
  // contents 6 and 7, image 8. The Resources sit on the Pages node, so both pages reach the font
  // and the image only by inheritance.
  return testing::pdfFromObjects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 /MediaBox [0 0 612 792] "
      "/Resources << /Font << /F1 3 0 R >> /XObject << /Im1 8 0 R >> >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
      "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>",
      testing::pdfStream("", page1),
      testing::pdfStream("", page2),
      testing::pdfStream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                         "/BitsPerComponent 8",
                         std::string("\x40\xC0\xC0\x40", 4)),
  });
}

using WriteBack = LibraryWithCleanups;

// Page 7 has a clean-up but the PDF has two pages, so it counts as the one page skipped.
TEST_F(WriteBack, EveryCleanedWordIsFoundOnItsPageWhileThePageAndTheLibrarysTextStayTheSame) {
  writePdf(inheritedResourcesPdf());
  const std::string original = bytesOf(pdf());
  const auto pixels = renderedPages(pdf());
  const auto ocr = libraryTexts(pdf());
  storeCleanup(1, "The family");
  // Curly quotes, ellipsis, en dash, apostrophe, a Greek letter and a C1 control: the expected
  // words below show each folded to WinAnsi, the last two as "?".
  storeCleanup(2, "\u201CHarrington\u201D arrived\u2026 1890\u20131891\nit\u2019s \u03B1 \u0085 done");
  storeCleanup(7, "A page the PDF does not have");

  // Set before the write-back, so the check after it shows that the replacement file takes over
  // the mode.
  const auto kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(pdf(), kept);
  const WriteBackResult result = writeBack(context(), id, kFile);
  EXPECT_EQ(fs::status(pdf()).permissions(), kept) << "the replaced file keeps its permissions";
  EXPECT_EQ(result.pagesWritten, 2);
  EXPECT_EQ(result.pagesSkipped, 1);
  EXPECT_TRUE(result.backupCreated);
  EXPECT_THAT(log, ElementsAre("Wrote 2 cleaned pages into june.pdf (backup created)"));

  const auto words = wordsByPage(pdf());
  // Unordered: the original invisible OCR words stay, and the written ones come beside them.
  EXPECT_THAT(textsOf(words.at(1)), UnorderedElementsAre("Tbe", "famiiy", "The", "family"));
  EXPECT_THAT(textsOf(words.at(2)), UnorderedElementsAre("Harringt0n", "arrived", "\"Harrington\"", "arrived...",
                                                         "1890-1891", "it's", "?", "?", "done"));
  const auto written = std::find_if(words.at(1).begin(), words.at(1).end(), [](const Word& w) { return w.text == "The"; });
  ASSERT_NE(written, words.at(1).end());
  // 36 is the left margin; had page 1's doubled scale reached the written layer, the word would
  // start near 72.
  EXPECT_NEAR(written->xMin, 36, 0.5) << "the page's unrestored scaling does not reach the written layer";
  EXPECT_GT(written->yMin, 36) << "the first baseline 8 points under the top margin";
  EXPECT_LT(written->yMin, 44);

  const auto check = testing::runProcess("/usr/bin/qpdf", {"--check", pdf().string()});
  EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
  const auto after = renderedPages(pdf());
  ASSERT_EQ(after.size(), pixels.size());
  // An infinity norm of 0 means no pixel changed at all: the written layer draws nothing visible.
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(cv::norm(pixels[i], after[i], cv::NORM_INF), 0) << "page " << i + 1;
  EXPECT_EQ(libraryTexts(pdf()), ocr) << "the written layer is not read back as OCR";
  // The backup holds the bytes from before the first write-back.
  EXPECT_EQ(bytesOf(backupPathOf(pdf())), original);

  // A second write-back adds to the current file; the backup keeps the file as it first was.
  EXPECT_FALSE(writeBack(context(), id, kFile).backupCreated);
  EXPECT_EQ(log.back(), "Wrote 2 cleaned pages into june.pdf (backup already existed)");
  EXPECT_EQ(bytesOf(backupPathOf(pdf())), original);

  // Restore puts the backup's bytes back and then removes the backup.
  restoreBackup(context(), id, kFile);
  EXPECT_EQ(bytesOf(pdf()), original);
  EXPECT_FALSE(fs::exists(backupPathOf(pdf())));
  EXPECT_EQ(log.back(), "Restored june.pdf from backup.");
}

TEST_F(WriteBack, EncryptedPdfStaysEncryptedAndOpens) {
  // AES with 128-bit keys derives its key from the file's /ID, which a rewrite must not break.
  for (const std::vector<std::string>& key : {std::vector<std::string>{"128", "--use-aes=y"}, {"256"}}) {
    SCOPED_TRACE(key[0] + "-bit");
    // Removes the previous round's backup, so each round writes over a fresh file as a first
    // write-back would.
    fs::remove(backupPathOf(pdf()));
    writePdf(testing::textPdf({{.content = testing::drawText(72, 700, "Tbe famiiy", true)}}));
    const fs::path plain = temp / "plain.pdf";
    // The plain file is moved aside so qpdf can write its encrypted copy at the library's path.
    fs::rename(pdf(), plain);
    // An empty user password, so the file opens without one; only the owner password is set.
    std::vector<std::string> arguments{"--encrypt", "", "owner-secret"};
    arguments.insert(arguments.end(), key.begin(), key.end());
    arguments.insert(arguments.end(), {"--", plain.string(), pdf().string()});
    const auto encrypt = testing::runProcess("/usr/bin/qpdf", arguments);
    ASSERT_EQ(encrypt.exitStatus, 0) << encrypt.err;
    // Stored again in each round; the clean-up is keyed to the same kFile.
    storeCleanup(1, "The family");

    writeBack(context(), id, kFile);
    const auto shown = testing::runProcess("/usr/bin/qpdf", {"--show-encryption", pdf().string()});
    EXPECT_THAT(shown.out, Not(HasSubstr("not encrypted")));
    // qpdf could open the file and show its encryption parameters after the rewrite.
    EXPECT_THAT(shown.out, HasSubstr("User password = "));
    EXPECT_EQ(testing::runProcess("/usr/bin/qpdf", {"--check", pdf().string()}).exitStatus, 0);
    EXPECT_THAT(textsOf(wordsByPage(pdf()).at(1)), UnorderedElementsAre("Tbe", "famiiy", "The", "family"));
  }
}

TEST_F(WriteBack, FailuresSayWhyAndChangeNothing) {
  writePdf(testing::textPdf({{.content = testing::drawText(72, 700, "Tbe famiiy", true)}}));
  const auto message = [&](const std::function<void()>& call) {
    try {
      call();
    } catch (const util::Error& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  // Checked before any clean-up is stored.
  EXPECT_EQ(message([&] { writeBack(context(), id, kFile); }), "No AI cleanups exist for this document");
  EXPECT_EQ(message([&] { restoreBackup(context(), id, kFile); }), "No backup found \u2014 nothing to restore");
  EXPECT_EQ(message([&] { writeBack(context(), id, ""); }), "Empty relative path");

  storeCleanup(1, "The family");
  writePdf(testing::textPdf({{.content = "x"}}, {.encrypted = true}));
  EXPECT_EQ(message([&] { writeBack(context(), id, kFile); }), "The PDF is password-protected");
  // The failed write-back made no backup.
  EXPECT_FALSE(fs::exists(backupPathOf(pdf()))) << "nothing to back up when nothing can be written";

  // Without owner write on the root folder, the PDF there cannot be replaced or restored.
  fs::permissions(root, fs::perms::owner_write, fs::perm_options::remove);
  // A process running as root writes regardless of permission bits, so the two failures are only
  // expected when access reports no write.
  const bool writable = access(root.c_str(), W_OK) == 0;  // root may write anyway
  if (!writable) {
    EXPECT_EQ(message([&] { writeBack(context(), id, kFile); }), "Write permission denied - cannot modify the original PDF.");
    EXPECT_EQ(message([&] { restoreBackup(context(), id, kFile); }),
              "Write permission denied - cannot restore the original PDF.");
  }
  // Write permission comes back, so the rest of the test and the fixture's clean-up can write.
  fs::permissions(root, fs::perms::owner_write, fs::perm_options::add);

  // A backup that is not a PDF is never put over the file.
  writePdf(testing::textPdf({{.content = "x"}}));
  const std::string current = bytesOf(pdf());
  // Starts like a PDF but is cut short; restore refuses it and names the backup file in its error.
  std::ofstream(backupPathOf(pdf()), std::ios::binary) << "%PDF-1.4 truncated";
  EXPECT_THAT(message([&] { restoreBackup(context(), id, kFile); }), HasSubstr("june.bak.pdf"));
  EXPECT_EQ(bytesOf(pdf()), current);
}

// A final ".pdf" is dropped whatever its case, only once, before ".bak.pdf" is appended; a name
// without it just gets the suffix.
TEST(BackupName, DropsAFinalPdfInAnyCase) {
  EXPECT_EQ(backupPathOf("/a/June.PDF"), fs::path("/a/June.bak.pdf"));
  EXPECT_EQ(backupPathOf("/a/june.pdf"), fs::path("/a/june.bak.pdf"));
  EXPECT_EQ(backupPathOf("/a/scan"), fs::path("/a/scan.bak.pdf"));
  EXPECT_EQ(backupPathOf("/a/pdf.pdf.pdf"), fs::path("/a/pdf.pdf.bak.pdf"));
}

// name becomes the suffix of each test's name through the generator below, so it must stay a valid
// identifier.
struct FoldCase {
  const char* name;
  std::string utf8;
  std::string winAnsi;
};

class Folding : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Folding, GivesWinAnsiBytes) { EXPECT_EQ(foldToWinAnsi(GetParam().utf8), GetParam().winAnsi); }

// Split literals such as "\x80" "5" keep a following character from being read as part of the hex
// escape. The cases show primes folded like quotes, C1 controls, DEL, characters outside the
// encoding and invalid UTF-8 each becoming "?", while Latin-1 and WinAnsi's extra characters stay
// single bytes.
INSTANTIATE_TEST_SUITE_P(
    WinAnsi, Folding,
    ::testing::Values(FoldCase{"Quotes", "\u2018a\u2019 \u201Ab \u2032 \u201Cc\u201D \u201Ed \u2033", "'a' 'b ' \"c\" \"d \""},
                      FoldCase{"DashesAndEllipsis", "1890\u20131891\u2014so\u2026", "1890-1891-so..."},
                      FoldCase{"Spaces", "a\u00A0b\tc", "a b c"},
                      FoldCase{"LineBreaks", "a\r\nb\rc\nd", "a\nb\nc\nd"},
                      FoldCase{"Latin1Kept", "caf\u00E9 \u00BD", "caf\xE9 \xBD"},
                      FoldCase{"WinAnsiExtrasKept", "\u0153uvre \u20AC5", "\x9Cuvre \x80" "5"},
                      FoldCase{"ControlsAndDelete", std::string("a\x01" "b\x7F" "c\u0085d\u009F"), "a?b?c?d?"},
                      FoldCase{"OutsideTheEncoding", "\u03B1\u4E2D\U0001F600", "???"},
                      FoldCase{"NotUtf8", std::string("a\xFF" "b"), "a?b"}),
    [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.name); });

// Four points per character, so a line of the 128-point-wide test box holds 32 characters.
TEST(LayerLayout, WrapsWithinTheMarginsAndStopsAtTheBottomMargin) {
  const TextWidth width = [](std::string_view text) { return 4.0 * static_cast<double>(text.size()); };
  // 36-point margins leave 200 - 72 = 128 points, so 32 characters fit on a line.
  const images::PageBox box{200, 120};  // room for baselines at 76, 66, 56, 46, 36
  // "one two three four five six" is 27 characters, and " seven" would make 33, so the line breaks
  // there. The blank line uses baseline 56 without drawing, the 40 x's stay whole on one line, and
  // "cut off" would need baseline 26, below the bottom margin, so it is dropped.
  const auto lines = layoutLayerText("one two three four five six seven eight nine\n\n" +
                                         std::string(40, 'x') + "\nlast\ncut off",
                                     box, width);
  std::vector<std::pair<double, std::string>> drawn;
  for (const LayerLine& line : lines) {
    // Every line starts at the left margin.
    EXPECT_EQ(line.x, 36);
    drawn.emplace_back(line.y, line.winAnsi);
  }
  EXPECT_THAT(drawn, ElementsAre(std::pair<double, std::string>{76, "one two three four five six"},
                                 std::pair<double, std::string>{66, "seven eight nine"},
                                 std::pair<double, std::string>{46, std::string(40, 'x')},
                                 std::pair<double, std::string>{36, "last"}));
}

}  // namespace
}  // namespace quillmark::pdfedit
