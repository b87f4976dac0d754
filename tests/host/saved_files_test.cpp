/*
 * Tests how finished files are named, placed and announced. downloadName cuts a requested name
 * down to its last path component and falls back to "download" when nothing usable is left.
 * SavedFiles::save moves a finished file into the folder from HostSettings and adds " (2)" when
 * the name is taken. It reports each save as a qm:saved event carrying the file name and only the
 * last component of the folder. When no folder is set or the set folder is gone, save falls back
 * to Downloads or to the folder named in user-dirs.dirs. It calls the AskForFolder callback only
 * when that named folder is missing, and throws Cancelled, leaving the file in place, when no
 * folder is picked.
 */
#include "host/src/app/saved_files.hpp"
#include "host/src/bridge/host_services.hpp"
#include "core/util/error.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;

// Any directory parts, including "..", are dropped, so "../../etc/passwd" becomes "passwd". An
// empty name, "..", and a trailing slash leave no file name, and each of them gives "download".
TEST(DownloadName, KeepsOnlyTheLastComponent) {
  EXPECT_EQ(downloadName("report.pdf"), "report.pdf");
  EXPECT_EQ(downloadName("../../etc/passwd"), "passwd");
  EXPECT_EQ(downloadName(""), "download");
  EXPECT_EQ(downloadName(".."), "download");
  EXPECT_EQ(downloadName("folder/"), "download");
}

// Keeps only the payloads of "qm:saved" events sent with no window label. Every other service does
// nothing, or answers empty or with no folder.
class SavedEvents : public HostServices {
public:
  std::vector<nlohmann::json> saved;
  void emitEvent(const std::optional<std::string>& label, const std::string& name,
                 const nlohmann::json& payload) override {
    if (!label && name == "qm:saved") saved.push_back(payload);
  }
  void emitEventToOthers(const std::string&, const std::string&, const nlohmann::json&) override {}
  std::optional<std::string> pickFolder(const std::string&, const std::string&,
                                        const std::string&) override {
    return std::nullopt;
  }
  void performMenuAction(const std::string&, const std::string&) override {}
  void rememberTheme(const std::string&) override {}
  void setWindowTheme(const std::string&, const std::string&) override {}
  void openExternal(const std::string&) override {}
  nlohmann::json describeWindows() override { return nlohmann::json::array(); }
};

// Writes the content and returns the same path, so a test can create the source file inside the
// save call.
fs::path finishedFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

TEST(SavedFiles, FinishedFilesGoToTheSaveFolderUnderFreeNamesAndAreAnnounced) {
  testing::TempFolder home;
  const fs::path exports = home / "Exports";
  fs::create_directories(exports);
  HostSettings settings(home / "settings.json");
  settings.setSaveFolder(exports);
  SavedEvents events;
  SavedFiles files(settings, events);

  // The first save takes the plain name. The second has the same name and gets " (2)" put before
  // the extension, giving "report (2).pdf".
  EXPECT_EQ(files.save("report.pdf", finishedFile(home / "one.pdf", "one"), {}), exports / "report.pdf");
  EXPECT_EQ(files.save("report.pdf", finishedFile(home / "two.pdf", "two"), {}), exports / "report (2).pdf");
  EXPECT_FALSE(fs::exists(home / "one.pdf")) << "the finished file is moved, not copied";
  std::ifstream first(exports / "report.pdf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "one");
  ASSERT_EQ(events.saved.size(), 2u);
  // The event's folder is the folder's last component, "Exports", not the full path.
  EXPECT_EQ(events.saved[1], (nlohmann::json{{"name", "report (2).pdf"}, {"folder", "Exports"}}));
}

TEST(SavedFiles, AGoneSaveFolderFallsBackToDownloads) {
  testing::TempFolder home;
  // HOME and XDG_CONFIG_HOME point into the temp folder, so the Downloads fallback resolves there
  // and not in the real account.
  testing::ScopedEnvironment homeVariable("HOME", home.path().string());
  testing::ScopedEnvironment configHome("XDG_CONFIG_HOME", (home / ".config").string());
  fs::create_directories(home / "Downloads");
  HostSettings settings(home / "settings.json");
  settings.setSaveFolder(home / "gone");
  SavedEvents events;
  SavedFiles files(settings, events);

  // The saved name comes from the first argument, so "notes" keeps no extension even though the
  // source is notes.txt.
  EXPECT_EQ(files.save("notes", finishedFile(home / "notes.txt", "text"), {}), home / "Downloads" / "notes");
  EXPECT_EQ(events.saved.at(0)["folder"], "Downloads");
}

// A new account: no save folder set, perhaps no Downloads folder, perhaps a user-dirs.dirs naming
// a download folder elsewhere. The file lands somewhere real or the user is asked for a folder.
struct NowhereToSaveCase {
  // Used as the suffix of each instantiated test's name.
  const char* name;
  const char* downloadDirLine;  // user-dirs.dirs line, empty for no file
  bool makeCustomFolder;        // whether $HOME/Incoming exists
  bool userPicksFolder;         // the answer to the folder question
  const char* expectedFolder;   // relative to $HOME, empty when nothing is saved
  // Whether the ask callback is expected to be called at all.
  bool asked;
};

class NowhereToSave : public ::testing::TestWithParam<NowhereToSaveCase> {};

TEST_P(NowhereToSave, SavesIntoAFolderThatExistsOrAsksForOne) {
  const auto& param = GetParam();
  testing::TempFolder home;
  testing::ScopedEnvironment homeVariable("HOME", home.path().string());
  testing::ScopedEnvironment configHome("XDG_CONFIG_HOME", (home / ".config").string());
  // .config always exists, and user-dirs.dirs is written only when the case gives it a line.
  fs::create_directories(home / ".config");
  if (*param.downloadDirLine) std::ofstream(home / ".config" / "user-dirs.dirs") << param.downloadDirLine << "\n";
  if (param.makeCustomFolder) fs::create_directories(home / "Incoming");
  // Picked always exists, so a "yes" answer names a real folder.
  fs::create_directories(home / "Picked");
  HostSettings settings(home / "settings.json");
  SavedEvents events;
  SavedFiles files(settings, events);
  bool asked = false;
  // Records that it was called. Returning nullopt is the user's refusal to pick a folder.
  const AskForFolder ask = [&]() -> std::optional<fs::path> {
    asked = true;
    if (!param.userPicksFolder) return std::nullopt;
    return home / "Picked";
  };
  const fs::path finished = finishedFile(home / "export.csv", "rows");

  // An empty expected folder means the save has to fail.
  if (*param.expectedFolder) {
    EXPECT_EQ(files.save("export.csv", finished, ask), home / param.expectedFolder / "export.csv");
    // As in the other tests, the event names only the last component of the folder it used.
    EXPECT_EQ(events.saved.at(0)["folder"], fs::path(param.expectedFolder).filename().string());
  } else {
    // A refused question has to surface as a util::Error of kind Cancelled, not as a save.
    try {
      files.save("export.csv", finished, ask);
      ADD_FAILURE() << "saved with no folder chosen";
    } catch (const util::Error& error) {
      EXPECT_EQ(error.kind(), util::ErrorKind::Cancelled);
    }
    EXPECT_TRUE(fs::exists(finished)) << "the finished file is kept when nothing was saved";
    EXPECT_TRUE(events.saved.empty());
  }
  // Checked in both branches, so asking when it isn't needed fails just as much as not asking when
  // it is.
  EXPECT_EQ(asked, param.asked);
}

// With no user-dirs file, or one naming $HOME/Downloads, the missing Downloads folder is created
// without asking. An existing Incoming named by the file is used. A missing Incoming is not
// created; the user is asked instead, and a yes leads to Picked while a no leads to Cancelled.
INSTANTIATE_TEST_SUITE_P(
    Cases, NowhereToSave,
    ::testing::Values(
        NowhereToSaveCase{"UsualDownloadsIsMade", "", false, false, "Downloads", false},
        NowhereToSaveCase{"UsualDownloadsFromUserDirsIsMade", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", false,
                          false, "Downloads", false},
        NowhereToSaveCase{"CustomDownloadFolderIsUsed", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"", true, false,
                          "Incoming", false},
        NowhereToSaveCase{"MissingCustomFolderAsks", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"", false, true, "Picked",
                          true},
        NowhereToSaveCase{"CancelledQuestionSavesNothing", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"", false, false, "",
                          true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::host
