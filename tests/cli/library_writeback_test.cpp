// quillmark-cli library write-back and restore, run as a user runs them, and killed at many
// moments while it writes: the PDF is always the old file or the new one, never a broken one.

#include "core/cleanup/cleanup_record.hpp"
#include "core/library/doc_hash.hpp"
#include "core/platform/json_file.hpp"
#include "tests/cli/library_verbs.hpp"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillmark::cli {
namespace {

using ::testing::HasSubstr;

// Reads the whole file as bytes. A missing file gives an empty string.
std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds three helpers: one stores a page's clean-up, one reads a PDF's text through pdftotext, and
// one kills a write-back partway through.
class WriteBackVerbs : public LibraryVerbs {
protected:
  // Writes the record to cleanups/<docHash>_p<page>.json, the same naming the search fixture
  // writes by hand.
  void storeCleanup(const std::string& relativePath, int page, const std::string& text) const {
    cleanup::CleanupRecord record;
    record.docHash = library::docHashOf(relativePath);
    record.pageNumber = page;
    record.cleanedText = text;
    record.model = "gpt-5.4";
    record.provider = "openai";
    record.createdAt = "2026-12-15T10:00:00.000Z";
    fs::create_directories(cache() / "cleanups");
    platform::writeJsonFile(cache() / "cleanups" / (record.docHash + "_p" + std::to_string(page) + ".json"),
                        cleanup::toJson(record));
  }

  std::string pageText(const std::string& relativePath) const {
    // The "-" argument makes pdftotext print the text to stdout instead of a file.
    return testing::runProcess("/usr/bin/pdftotext", {(library / relativePath).string(), "-"}).out;
  }

  // Starts quillmark-cli and kills it with SIGKILL after `delay`.
  void runKilledAfter(const std::vector<std::string>& arguments, std::chrono::microseconds delay) const {
    // Forks directly instead of using the run helper, so the parent can kill the child at a chosen
    // moment.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Runs only in the child: it sets the same environment as run(), builds the same arguments
      // with --working-folder, silences stderr and execs.
      for (const auto& [name, value] : environment()) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<std::string> all{QUILLMARK_CLI_PATH};
      all.insert(all.end(), arguments.begin(), arguments.end());
      all.insert(all.end(), {"--working-folder", (home / "work").string()});
      std::vector<char*> argv;
      // argv points into the strings of `all`, which stay alive until execv replaces the process.
      for (std::string& argument : all) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::freopen("/dev/null", "w", stderr);
      ::execv(QUILLMARK_CLI_PATH, argv.data());
      ::_exit(127);
    }
    // The kill may land before exec, during the write or after the process has exited. waitpid
    // reaps the child in every case.
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
  }
};

TEST_F(WriteBackVerbs, WriteBackEmbedsTheCleanupsAndRestorePutsTheOriginalBack) {
  writePdf("1890/june.pdf", {"Tbe Harringt0n famiiy", "second page"});
  const std::string original = bytesOf(library / "1890/june.pdf");
  addedId();
  storeCleanup("1890/june.pdf", 1, "The Harrington family");

  const auto unconfirmed = run({"library", "write-back", "Gazette", "1890/june.pdf"});
  // Without --yes, write-back exits 2 and leaves the PDF's bytes unchanged.
  EXPECT_EQ(unconfirmed.exitStatus, 2) << "without a terminal to ask on, only --yes changes the PDF";
  EXPECT_THAT(unconfirmed.err, HasSubstr("--yes"));
  EXPECT_EQ(bytesOf(library / "1890/june.pdf"), original);

  const auto written = run({"library", "write-back", "Gazette", "1890/june.pdf", "--yes", "--json"});
  ASSERT_EQ(written.exitStatus, 0) << written.err;
  // Only page 1 has a clean-up, so one page is written and none skipped.
  EXPECT_EQ(nlohmann::json::parse(written.out),
            (nlohmann::json{{"type", "write-back"}, {"file", "1890/june.pdf"}, {"pagesWritten", 1},
                            {"pagesSkipped", 0}, {"backupCreated", true}}));
  EXPECT_THAT(written.err, HasSubstr("Wrote 1 cleaned page into june.pdf (backup created)"));
  EXPECT_THAT(pageText("1890/june.pdf"), HasSubstr("The Harrington family"));
  // The backup sits beside the PDF, with .bak inserted before .pdf, and holds the old bytes.
  EXPECT_EQ(bytesOf(library / "1890/june.bak.pdf"), original);

  const auto text = run({"library", "text", "Gazette", "1890/june.pdf", "--page", "1"});
  ASSERT_EQ(text.exitStatus, 0) << text.err;
  EXPECT_THAT(text.out, Not(HasSubstr("The Harrington family"))) << "the Library reads the original OCR";
  EXPECT_THAT(text.out, HasSubstr("Tbe Harringt0n famiiy"));

  // Restore puts the backup's bytes back and deletes the backup, so a second restore finds nothing
  // and exits 1.
  const auto restored = run({"library", "restore", "Gazette", "1890/june.pdf"});
  ASSERT_EQ(restored.exitStatus, 0) << restored.err;
  EXPECT_THAT(restored.err, HasSubstr("Restored june.pdf from backup."));
  EXPECT_EQ(bytesOf(library / "1890/june.pdf"), original);
  EXPECT_FALSE(fs::exists(library / "1890/june.bak.pdf"));

  const auto again = run({"library", "restore", "Gazette", "1890/june.pdf"});
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_THAT(again.err, HasSubstr("No backup found \u2014 nothing to restore"));
  // A file that is not in the library exits 1 even with --yes.
  const auto none = run({"library", "write-back", "Gazette", "1890/other.pdf", "--yes"});
  EXPECT_EQ(none.exitStatus, 1);
}

TEST_F(WriteBackVerbs, PageXmlAndClipWriteTheirFiles) {
  writePdf("1890/june.pdf", {"Tbe Harringt0n famiiy\narrived", "second page"});
  addedId();
  const fs::path out = home / "out";
  fs::create_directories(out);

  // The export reports 2 pages for the two-page PDF and writes the zip at the path given.
  const auto exported = run({"library", "page-xml", "Gazette", "1890/june.pdf", "--out",
                             (out / "june - PAGE XML.zip").string(), "--json"});
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;
  EXPECT_EQ(nlohmann::json::parse(exported.out).at("pages"), 2);
  EXPECT_THAT(exported.err, HasSubstr("Exported june.pdf as PAGE XML (2 pages)"));
  EXPECT_TRUE(fs::exists(out / "june - PAGE XML.zip"));
  // Without --out the command is refused as a usage error.
  EXPECT_EQ(run({"library", "page-xml", "Gazette", "1890/june.pdf"}).exitStatus, 2) << "--out is required";

  // Two regions are given, the second with a fifth field, along with a caption and a rotation of
  // -0.25.
  const auto clipped = run({"library", "clip", "Gazette", "1890/june.pdf", "--page", "1", "--region", "60,40,200,30",
                            "--region", "60,80,200,30,header", "--caption", "CON", "--rotate", "-0.25", "--out",
                            out.string(), "--json"});
  ASSERT_EQ(clipped.exitStatus, 0) << clipped.err;
  const auto line = nlohmann::json::parse(clipped.out);
  // Given a folder, the clip is named after the caption, here CON becoming _CON.png.
  EXPECT_EQ(line.at("out"), (out / "_CON.png").string()) << "a folder takes the clip under a safe name";
  EXPECT_TRUE(fs::exists(out / "_CON.png"));
  for (const auto& bad : std::vector<std::vector<std::string>>{
           {"--region", "1,2,3"}, {"--region", "60,40,200,30", "--rotate", "20"}, {"--region", "a,b,c,d"}}) {
    std::vector<std::string> arguments{"library", "clip", "Gazette", "1890/june.pdf", "--page", "1", "--out",
                                       out.string()};
    arguments.insert(arguments.end(), bad.begin(), bad.end());
    EXPECT_EQ(run(arguments).exitStatus, 2) << bad.back();
  }
}

// Regression: the PDF was saved in place, so a kill while it was written left a torn file and
// the backup could be half written too.
TEST_F(WriteBackVerbs, AKillAtAnyMomentLeavesTheOldOrTheNewPdf) {
  // 150 pages of 40 lines each give a file large enough that one write-back takes measurable time.
  std::vector<std::string> pages;
  std::string page;
  for (int line = 0; line < 40; ++line) page += "Line " + std::to_string(line) + " of a long register page\n";
  for (int i = 0; i < 150; ++i) pages.push_back(page);
  writePdf("big.pdf", pages);
  const std::string original = bytesOf(library / "big.pdf");
  addedId();
  // Every page gets a clean-up, so a finished write-back holds page 150's cleaned text.
  for (int i = 1; i <= 150; ++i) storeCleanup("big.pdf", i, "Cleaned register page " + std::to_string(i));
  const std::vector<std::string> writeBack{"library", "write-back", "Gazette", "big.pdf", "--yes"};

  // One full run is timed so that the kills can be spread across its length.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run(writeBack).exitStatus, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

  constexpr int kMoments = 16;
  int newSeen = 0;
  // Covers 17 moments: 0/16 to 16/16 of the timed run, with the last one lengthened to three times
  // the run. For an 800 ms run, moment 4 kills at 200 ms.
  for (int moment = 0; moment <= kMoments; ++moment) {
    SCOPED_TRACE("killed after " + std::to_string(moment) + "/" + std::to_string(kMoments) + " of a run");
    // Each moment starts again from the original PDF and no backup.
    std::ofstream(library / "big.pdf", std::ios::binary | std::ios::trunc) << original;
    fs::remove(library / "big.bak.pdf");
    // The last kill comes well after an unhurried run would have ended, so one run surely renames
    // even when this machine is slower than during the timed run.
    runKilledAfter(writeBack, moment == kMoments ? whole * 3 : whole * moment / kMoments);

    const std::string now = bytesOf(library / "big.pdf");
    // qpdf --check must pass on whatever file is left, whether old or new.
    const auto check = testing::runProcess("/usr/bin/qpdf", {"--check", (library / "big.pdf").string()});
    EXPECT_EQ(check.exitStatus, 0) << check.out;
    // A changed PDF must be the finished one, holding the last page's clean-up, with a full backup
    // already beside it.
    if (now != original) {
      ++newSeen;
      EXPECT_THAT(pageText("big.pdf"), HasSubstr("Cleaned register page 150"));
      EXPECT_EQ(bytesOf(library / "big.bak.pdf"), original) << "the backup is complete before the PDF changes";
    }
    // Any backup under its final name holds the whole original, even when the kill came before the
    // PDF changed.
    if (fs::exists(library / "big.bak.pdf")) {
      EXPECT_EQ(bytesOf(library / "big.bak.pdf"), original) << "a backup that has its name is complete";
    }
  }
  EXPECT_GT(newSeen, 0) << "the latest kills come after the rename";
}

}  // namespace
}  // namespace quillmark::cli
