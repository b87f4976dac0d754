// Swapping a portable copy for a new one, and what a kill at each step leaves: the install
// folder must always hold one whole copy, and the next install must still succeed.

#include "core/platform/child_process.hpp"
#include "core/updates/install_kind.hpp"
#include "core/updates/portable_install.hpp"
#include "core/util/error.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

namespace quillmark::updates {
namespace {

namespace fs = std::filesystem;

// Makes any missing parent folders before writing, so callers can name files deep inside a new
// copy.
void writeFile(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// Returns the whole file, or an empty string when it cannot be opened.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A portable copy whose program and interface both name `version`.
void makeCopy(const fs::path& folder, const std::string& version) {
  writeFile(folder / "quillmark", "program " + version);
  writeFile(folder / "ui" / "index.html", "interface " + version);
  writeFile(folder / kPortableMarker, "");
}

// The copy in `folder` as one version, or "torn" when its files disagree or are missing.
std::string copyVersion(const fs::path& folder) {
  const std::string program = readFile(folder / "quillmark");
  const std::string interface = readFile(folder / "ui" / "index.html");
  // A missing or mismatched file fails this check. substr(8) skips the eight characters of
  // "program ", so "program new" with "interface new" reads as "new".
  if (program.rfind("program ", 0) != 0 || interface != "interface " + program.substr(8)) return "torn";
  return program.substr(8);
}

// Packs a whole copy inside one top-level quillmark folder, the layout the installer unpacks.
// EXPECT_EQ is used here because ASSERT_EQ needs a void function.
fs::path makeArchive(const testing::TempFolder& temp, const std::string& version) {
  const fs::path source = temp / ("source-" + version);
  makeCopy(source / "quillmark", version);
  const fs::path archive = temp / ("quillmark-" + version + ".tar.zst");
  EXPECT_EQ(platform::runProgramAndWait({"tar", "--zstd", "-cf", archive.string(), "-C", source.string(), "quillmark"}), 0);
  return archive;
}

class PortableInstall : public ::testing::Test {
protected:
  // temp is declared before installed, so the path exists before the constructor body writes the
  // "old" copy there.
  PortableInstall() { makeCopy(installed, "old"); }

  testing::TempFolder temp;
  fs::path installed = temp / "apps" / "quillmark";
};

TEST_F(PortableInstall, SwapsInTheNewCopyAndLeavesNothingBeside) {
  EXPECT_EQ(installKindOf(installed), InstallKind::Portable);
  // The install returns the program path inside the install folder and removes its staging folder
  // when done.
  const auto program = installPortableUpdate(makeArchive(temp, "new"), installed);
  EXPECT_EQ(program, installed / "quillmark");
  EXPECT_EQ(copyVersion(installed), "new");
  EXPECT_FALSE(fs::exists(portableStagingFolder(installed)));
}

// This archive has only the program, without the interface or the portable marker. Both it and a
// file that is not an archive must throw and leave the old copy whole.
TEST_F(PortableInstall, ArchiveWithoutAWholeCopyLeavesTheOldOne) {
  const fs::path source = temp / "partial";
  writeFile(source / "quillmark" / "quillmark", "program new");
  const fs::path archive = temp / "partial.tar.zst";
  ASSERT_EQ(platform::runProgramAndWait({"tar", "--zstd", "-cf", archive.string(), "-C", source.string(), "quillmark"}), 0);
  EXPECT_THROW(installPortableUpdate(archive, installed), util::Error);
  writeFile(temp / "garbage.tar.zst", "not an archive");
  EXPECT_THROW(installPortableUpdate(temp / "garbage.tar.zst", installed), util::Error);
  EXPECT_EQ(copyVersion(installed), "old");
}

std::string stepName(PortableStep step) {
  switch (step) {
    case PortableStep::Clean: return "Clean";
    case PortableStep::Unpack: return "Unpack";
    case PortableStep::Check: return "Check";
    case PortableStep::Swap: return "Swap";
    case PortableStep::RemoveOld: return "RemoveOld";
  }
  return "";
}

class KilledInstall : public PortableInstall, public ::testing::WithParamInterface<PortableStep> {};

// The child installs with a step callback that kills it with SIGKILL at the chosen step. The
// parent requires death by signal, so _exit(0) is reached only if the step never ran.
TEST_P(KilledInstall, LeavesAWholeCopyAndTheNextInstallWorks) {
  const fs::path archive = makeArchive(temp, "new");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    installPortableUpdate(archive, installed, [](PortableStep step) {
      if (step == GetParam()) std::raise(SIGKILL);
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Only a kill at RemoveOld leaves the new copy, so the swap is complete before that step's
  // callback. A kill at Swap still leaves the old copy.
  const bool swapped = GetParam() == PortableStep::RemoveOld;
  EXPECT_EQ(copyVersion(installed), swapped ? "new" : "old");

  // A fresh install after any kill must succeed and clean up whatever the killed one left.
  installPortableUpdate(makeArchive(temp, "newer"), installed);
  EXPECT_EQ(copyVersion(installed), "newer");
  EXPECT_FALSE(fs::exists(portableStagingFolder(installed)));
}

// Names each case after its step, so a failure shows where the kill happened.
INSTANTIATE_TEST_SUITE_P(EachStep, KilledInstall,
                         ::testing::Values(PortableStep::Clean, PortableStep::Unpack, PortableStep::Check,
                                           PortableStep::Swap, PortableStep::RemoveOld),
                         [](const auto& info) { return stepName(info.param); });

}  // namespace
}  // namespace quillmark::updates
