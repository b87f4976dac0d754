#pragma once
// Small page images and PDFs made in a test's own folder, for runs of any length.

#include <filesystem>

namespace quillmark::testing {

// A light grey JPEG page with one dark bar.
void writeJpeg(const std::filesystem::path& path, int width = 300, int height = 400);

// A PDF of `pages` small pages, each with one black bar.
void writePdf(const std::filesystem::path& path, int pages);

}  // namespace quillmark::testing
