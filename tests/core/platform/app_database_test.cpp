/*
 * Exercises AppDatabase, a key-value store split into KeyValueTable tables inside one SQLite file.
 * Tests open a database in a temporary folder and write through one handle, then read through a
 * new one, so the data must live in the file. They also check that two handles on one file can
 * write at once, that Open rejects a file that is not a database, and that the process-wide
 * shared() instance follows XDG_DATA_HOME.
 */
#include "core/platform/app_database.hpp"
#include "core/util/error.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace quillmark::platform {
namespace {

using testing::TempFolder;

TEST(AppDatabase, TablesAreSeparateKeySpacesThatSurviveReopening) {
  TempFolder folder;
  {
    // The nested folder does not exist yet, so Open must create the missing parent folders.
    auto database = AppDatabase::Open(folder / "nested" / "app.db");
    // The same key is written in two tables with different values; reading one back must not see
    // the other.
    database->set(KeyValueTable::LocalStorage, "quillmark-storage", "{\"state\":{}}");
    database->set(KeyValueTable::FolderHandles, "quillmark-storage", "/elsewhere");
    database->set(KeyValueTable::FolderHandles, "sourceDirectory_b1", "/scans/one");
    // A second set on the same key replaces the first, so only /scans/two is read back.
    database->set(KeyValueTable::FolderHandles, "sourceDirectory_b1", "/scans/two");
    // This key would match the prefix below if % and _ were wildcards as in SQL LIKE, so listing
    // it would show the prefix was treated as a pattern.
    database->set(KeyValueTable::FolderHandles, "source%Directory_x", "/odd");
  }
  auto database = AppDatabase::Open(folder / "nested" / "app.db");
  EXPECT_EQ(database->get(KeyValueTable::LocalStorage, "quillmark-storage"), "{\"state\":{}}");
  EXPECT_EQ(database->get(KeyValueTable::FolderHandles, "sourceDirectory_b1"), "/scans/two");
  EXPECT_EQ(database->get(KeyValueTable::Sessions, "quillmark-storage"), std::nullopt);
  // A prefix is literal: "%" and "_" are not patterns.
  EXPECT_EQ(database->keys(KeyValueTable::FolderHandles, "sourceDirectory_"),
            std::vector<std::string>{"sourceDirectory_b1"});
  database->remove(KeyValueTable::FolderHandles, "sourceDirectory_b1");
  EXPECT_EQ(database->get(KeyValueTable::FolderHandles, "sourceDirectory_b1"), std::nullopt);
}

TEST(AppDatabase, TwoConnectionsSeeEachOthersWrites) {
  TempFolder folder;
  // Two separate handles on one file stand for the desktop app and the command-line tool.
  auto desktop = AppDatabase::Open(folder / "app.db");
  auto cli = AppDatabase::Open(folder / "app.db");
  std::thread writer([&] {
    for (int i = 0; i < 50; ++i) cli->set(KeyValueTable::LocalStorage, "k" + std::to_string(i), "v");
  });
  for (int i = 0; i < 50; ++i) desktop->set(KeyValueTable::LocalStorage, "d" + std::to_string(i), "v");
  writer.join();
  // 100 is 50 keys from each writer; none may be lost while the two loops overlap.
  EXPECT_EQ(desktop->keys(KeyValueTable::LocalStorage).size(), 100u);
}

TEST(AppDatabase, AFileThatIsNotADatabaseIsAClearError) {
  TempFolder folder;
  // The text is long enough to fill a header, so Open has to reject it by its content rather than
  // by its size.
  std::ofstream(folder / "app.db") << "this is not sqlite, just text long enough to have a header";
  EXPECT_THROW(AppDatabase::Open(folder / "app.db"), util::Error);
}

// Regression: the shared database stayed on the first home a process saw, so a test run after
// another in one process read and wrote the first test's folders.
TEST(AppDatabase, TheSharedDatabaseFollowsTheHome) {
  TempFolder first;
  TempFolder second;
  {
    // XDG_DATA_HOME decides where shared() keeps its file, and each scope points it at a different
    // folder.
    const testing::ScopedEnvironment data{"XDG_DATA_HOME", first.path().string()};
    AppDatabase::shared().set(KeyValueTable::FolderHandles, "workingDirectory", "/first");
  }
  {
    const testing::ScopedEnvironment data{"XDG_DATA_HOME", second.path().string()};
    EXPECT_EQ(AppDatabase::shared().get(KeyValueTable::FolderHandles, "workingDirectory"), std::nullopt);
  }
  const testing::ScopedEnvironment data{"XDG_DATA_HOME", first.path().string()};
  // Going back to the first home must find the first write again.
  EXPECT_EQ(AppDatabase::shared().get(KeyValueTable::FolderHandles, "workingDirectory"), "/first");
}

}  // namespace
}  // namespace quillmark::platform
