#pragma once
// A home and a working folder of their own for quillmark-cli's library commands, with a
// library folder to fill with PDFs made in the test, and a fake provider for clean-ups.

#include "tests/support/fake_providers.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/text_pdf.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quillmark::cli {

namespace fs = std::filesystem;
using testing::ProcessResult;

class LibraryVerbs : public ::testing::Test {
protected:
  LibraryVerbs() {
    fs::create_directories(home / "work");
    fs::create_directories(library);
  }

  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"HOME", home.path().string()},
            {"XDG_DATA_HOME", ""},
            {"XDG_CONFIG_HOME", ""},
            {"QUILLMARK_ENDPOINT_OPENAI", fake.baseUrl()},
            {"QUILLMARK_API_KEY", "sk-test"}};
  }

  ProcessResult run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.end(), {"--working-folder", (home / "work").string()});
    return testing::runProcess(QUILLMARK_CLI_PATH, arguments, environment());
  }

  void writeFile(const std::string& relativePath, const std::string& bytes) const {
    fs::create_directories((library / relativePath).parent_path());
    std::ofstream(library / relativePath, std::ios::binary) << bytes;
  }

  // Pages of invisible text over an image, one line of text per line of `pages`.
  void writePdf(const std::string& relativePath, const std::vector<std::string>& pages) const {
    std::vector<testing::TextPdfPage> drawn;
    for (const auto& text : pages) {
      std::string content = testing::drawImage(0, 0, 612, 792);
      double y = 740;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line); y -= 14) content += testing::drawText(72, y, line, true);
      drawn.push_back({.content = content});
    }
    writeFile(relativePath, testing::textPdf(drawn));
  }

  // `count` PDFs of several pages each, enough that a build takes a moment.
  void writeManyPdfs(int count) const {
    std::string page;
    for (int line = 0; line < 40; ++line) page += "Line " + std::to_string(line) + " of a long register page\n";
    for (int i = 0; i < count; ++i) writePdf("box-" + std::to_string(i % 10) + "/doc-" + std::to_string(i) + ".pdf",
                                             {page, page, page, page});
  }

  std::string addedId() {
    const auto added = run({"library", "add", library.string(), "--json"});
    EXPECT_EQ(added.exitStatus, 0) << added.err;
    return nlohmann::json::parse(added.out).at("id").get<std::string>();
  }

  fs::path cache() const { return library / "QUILLMARK_CACHE"; }

  testing::FakeProviderServer fake;
  testing::TempFolder home;
  fs::path library = home / "Gazette";
};

}  // namespace quillmark::cli
