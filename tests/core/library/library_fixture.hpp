#pragma once
// A working folder, an app database of its own and a library folder the test fills with PDFs.

#include "core/library/library_context.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/text_pdf.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillmark::library::testing {

class LibraryTest : public ::testing::Test {
protected:
  LibraryTest();

  LibraryContext context();
  // A one-page PDF at `relativePath` inside the library whose invisible text is `text`.
  void writePdf(const std::string& relativePath, const std::string& text);
  void writeBytes(const std::string& relativePath, const std::string& bytes);
  // Messages logged so far, "level: message".
  std::vector<std::string> messages();

  quillmark::testing::TempFolder temp;
  std::filesystem::path work;
  std::filesystem::path root;
  std::unique_ptr<platform::AppDatabase> database;

private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
};

}  // namespace quillmark::library::testing
