#pragma once
// Small PDFs written as PDF text, so tests can make exactly the document that shows a fault:
// pages of any size with a drawing, an encrypted file, a file with no pages.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::images::testing {

struct FixturePage {
  double width = 612;   // points
  double height = 792;
  std::string content;  // the page's content stream, e.g. "0 0 0 rg 72 72 100 50 re f"
};

struct FixtureOptions {
  bool encrypted = false;  // a standard security handler whose empty password does not open it
  std::optional<std::size_t> claimedPageCount = std::nullopt;  // the page tree's /Count, when it should lie
};

std::string makePdf(const std::vector<FixturePage>& pages, FixtureOptions options = {});

void writeBytes(const std::filesystem::path& path, const std::string& bytes);
std::string readBytes(const std::filesystem::path& path);

}  // namespace quillmark::images::testing
