/*
 * Tests the desktop host's own settings file, its navigation rule and the folder-picker answers
 * that a test setup can supply. HostSettings reads a JSON file when it is built, keeps the values
 * in memory and rewrites the file on each change while keeping keys it does not know. Values that
 * are out of range or unreadable fall back to defaults. judgeNavigation sorts a URL into allow,
 * refuse or open outside. testPickerAnswer reads QUILLMARK_TEST_PICK_FOLDER and takes the lines of
 * a file in turn, or the same folder every time.
 */
#include "host/src/app/app_page.hpp"
#include "host/src/app/folder_picker.hpp"
#include "host/src/app/host_settings.hpp"
#include "tests/support/temp_folder.hpp"

#include "core/platform/json_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::host {
namespace {

using Json = nlohmann::ordered_json;

// Writes plain text rather than JSON, so that tests can store broken or hand-edited files.
void writeText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

struct ZoomCase {
  const char* name;
  const char* storedZoom;  // JSON of `pageZoom`, or nullptr for none
  const char* action;
  // The zoom after the action, both as returned and as stored.
  double expected;
};

class ZoomActions : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomActions, ClampAndStoreUnrounded) {
  testing::TempFolder folder;
  const ZoomCase& c = GetParam();
  // Without a stored zoom, no settings file exists before the action.
  if (c.storedZoom) writeText(folder / "settings.json", std::string(R"({"pageZoom":)") + c.storedZoom + "}");
  HostSettings settings(folder / "settings.json");
  // Example: 1.95 plus a step of 0.1 would be 2.05, which is clamped to 2.0.
  EXPECT_EQ(settings.applyZoomAction(c.action), c.expected);
  // Compared exactly, so the stored value must not be rounded: 1.1 + 0.1 in doubles is not equal
  // to 1.2.
  EXPECT_EQ((*platform::readJsonFile(folder / "settings.json"))["pageZoom"].get<double>(), c.expected);
  // A second instance reads the file again, so memory and file must agree.
  EXPECT_EQ(HostSettings(folder / "settings.json").zoom(), c.expected) << "the file says what memory says";
}

// A stored zoom that is out of range or not a number counts as 1.0, so 3 zoomed in gives 1.1 and
// "big" zoomed out gives 0.9.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoomActions,
    ::testing::Values(ZoomCase{"in_from_nothing", nullptr, "zoom-in", 1.1},
                      ZoomCase{"in_stops_at_two", "1.95", "zoom-in", 2.0},
                      ZoomCase{"out_stays_at_half", "0.5", "zoom-out", 0.5},
                      ZoomCase{"reset", "1.7", "zoom-reset", 1.0},
                      ZoomCase{"hand_edited_three_counts_as_one", "3", "zoom-in", 1.1},
                      ZoomCase{"text_counts_as_one", "\"big\"", "zoom-out", 0.9},
                      ZoomCase{"steps_accumulate_unrounded", "1.1", "zoom-in", 1.1 + 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostSettingsFile, KeepsKeysItDoesNotKnowAndIgnoresUnknownThemesAndActions) {
  testing::TempFolder folder;
  writeText(folder / "settings.json", R"({"windowState":{"x":3},"theme":"dark"})");
  HostSettings settings(folder / "settings.json");
  EXPECT_EQ(settings.theme(), "dark");
  // An unknown theme or action returns false and writes nothing, as the final file shows.
  EXPECT_FALSE(settings.rememberTheme("purple"));
  EXPECT_FALSE(settings.applyZoomAction("zoom-sideways"));
  EXPECT_TRUE(settings.rememberTheme("light"));
  const Json file = *platform::readJsonFile(folder / "settings.json");
  // ordered_json compares keys in order, so the rewrite must keep windowState first and theme in
  // its place.
  EXPECT_EQ(file, Json::parse(R"({"windowState":{"x":3},"theme":"light"})"));
}

TEST(HostSettingsFile, UnreadableFileGivesDefaultsAndTheNextChangeReplacesIt) {
  testing::TempFolder folder;
  writeText(folder / "settings.json", "{ this is not json");
  HostSettings settings(folder / "settings.json");
  // The broken file gives the defaults and stays as it is until a change is made. After that
  // change it holds only the changed key.
  EXPECT_EQ(settings.zoom(), 1.0);
  EXPECT_EQ(settings.theme(), "system");
  EXPECT_FALSE(settings.saveFolder());
  settings.applyZoomAction("zoom-out");
  EXPECT_EQ(*platform::readJsonFile(folder / "settings.json"), Json::parse(R"({"pageZoom":0.9})"));
}

TEST(HostSettingsFile, SaveFolderThatIsGoneCountsAsNoneButStaysUntilCleared) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "clips");
  HostSettings settings(folder / "settings.json");
  settings.setSaveFolder(folder / "clips");
  EXPECT_EQ(settings.saveFolder(), folder / "clips");
  std::filesystem::remove(folder / "clips");
  // saveFolder checks on each read that the folder exists, yet the stored path stays in the file.
  EXPECT_FALSE(settings.saveFolder());
  EXPECT_TRUE((*platform::readJsonFile(folder / "settings.json")).contains("saveFolder"));
  settings.clearSaveFolder();
  EXPECT_FALSE((*platform::readJsonFile(folder / "settings.json")).contains("saveFolder"));
}

struct NavigationCase {
  const char* name;
  const char* url;
  NavigationVerdict verdict;
};

class Navigation : public ::testing::TestWithParam<NavigationCase> {};

// Only the app's own scheme on host app is allowed. Other web addresses, localhost among them,
// open outside. File URLs, data URLs and other hosts on the own scheme are refused.
TEST_P(Navigation, Rule) { EXPECT_EQ(judgeNavigation(QUrl(GetParam().url)), GetParam().verdict); }

INSTANTIATE_TEST_SUITE_P(
    Table, Navigation,
    ::testing::Values(
        NavigationCase{"own_page", "quillmark://app/index.html", NavigationVerdict::Allow},
        NavigationCase{"own_scheme_other_host", "quillmark://elsewhere/index.html", NavigationVerdict::Refuse},
        NavigationCase{"outside_page", "https://openrouter.ai/keys", NavigationVerdict::OpenOutside},
        // A page loaded in a window would reach the bridge and the keys, so localhost opens outside too.
        NavigationCase{"local_server", "http://127.0.0.1:8080/", NavigationVerdict::OpenOutside},
        NavigationCase{"file", "file:///etc/passwd", NavigationVerdict::Refuse},
        NavigationCase{"data", "data:text/html,<b>x</b>", NavigationVerdict::Refuse}),
    [](const auto& info) { return std::string(info.param.name); });

// The test environment answered, and the answer is "cancelled".
const std::optional<std::optional<QString>> kCancelled{std::optional<QString>()};

// The file gives one answer per call: a path, a dash that means cancel, then the next path. Past
// the end, every call cancels.
TEST(TestPickerAnswers, AFileAnswersPickersInTurnThenCancels) {
  testing::TempFolder folder;
  writeText(folder / "answers", (folder / "one").string() + "\n-\n" + (folder / "two").string() + "\n");
  testing::ScopedEnvironment answers("QUILLMARK_TEST_PICK_FOLDER", (folder / "answers").string());
  EXPECT_EQ(testPickerAnswer(), std::optional<QString>(QString::fromStdString((folder / "one").string())));
  EXPECT_EQ(testPickerAnswer(), kCancelled);
  EXPECT_EQ(testPickerAnswer(), std::optional<QString>(QString::fromStdString((folder / "two").string())));
  EXPECT_EQ(testPickerAnswer(), kCancelled) << "an empty file cancels";
}

TEST(TestPickerAnswers, AFolderAnswersEveryPickerAndNoVariableMeansARealPicker) {
  testing::TempFolder folder;
  {
    testing::ScopedEnvironment answers("QUILLMARK_TEST_PICK_FOLDER", folder.path().string());
    EXPECT_EQ(testPickerAnswer(), std::optional<QString>(QString::fromStdString(folder.path().string())));
    EXPECT_EQ(testPickerAnswer(), std::optional<QString>(QString::fromStdString(folder.path().string())));
  }
  // An empty variable counts as unset, so the real picker is used, which shows as no answer at
  // all.
  testing::ScopedEnvironment none("QUILLMARK_TEST_PICK_FOLDER", "");
  EXPECT_FALSE(testPickerAnswer().has_value());
}

}  // namespace
}  // namespace quillmark::host
