// The guard that keeps `return` out of MuPDF's fz_try blocks runs on every build of the tests.

#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillmark::images {
namespace {

// The repository root is taken as two levels above QUILLMARK_FIXTURES_DIR.
const std::filesystem::path kRepository =
    std::filesystem::path(QUILLMARK_FIXTURES_DIR).parent_path().parent_path();

TEST(CheckFzTry, TheSourcesAreCleanAndAReturnInsideATryIsCaught) {
  const std::string script = (kRepository / "scripts" / "lib" / "check-fz-try").string();
  // With no arguments the script checks its default set of sources and must exit 0.
  const auto clean = quillmark::testing::runProcess(script, {});
  EXPECT_EQ(clean.exitStatus, 0) << clean.out << clean.err;

  quillmark::testing::TempFolder folder;
  const auto bad = folder / "pdf_bad.cpp";
  std::ofstream(bad) << "void f(fz_context* ctx) {\n  fz_try(ctx) {\n    if (x) { y(); }\n"
                        "    return;\n  }\n  fz_catch(ctx) { return; }\n}\n";
  const auto caught = quillmark::testing::runProcess(script, {bad.string()});
  EXPECT_EQ(caught.exitStatus, 1);
  EXPECT_NE(caught.out.find("pdf_bad.cpp:4: return inside fz_try"), std::string::npos) << caught.out;
}

}  // namespace
}  // namespace quillmark::images
