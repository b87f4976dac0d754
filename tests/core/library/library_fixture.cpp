/*
 * Gives each test its own temporary folder holding an app database, a working folder and a library
 * folder named Registers. context() passes the library code a logger that appends "level: message"
 * under a mutex, and messages() returns a copy under the same lock. writePdf makes an OCR-like
 * page: a full-page image with invisible text drawn over it.
 */
#include "tests/core/library/library_fixture.hpp"

#include <fstream>

namespace quillmark::library::testing {

LibraryTest::LibraryTest() : work(temp / "work"), root(temp / "Registers") {
  std::filesystem::create_directories(work);
  std::filesystem::create_directories(root);
  database = platform::AppDatabase::Open(temp / "app.db");
}

LibraryContext LibraryTest::context() {
  return {work, *database, [this](const processing::LogEntry& entry) {
            const std::lock_guard lock(mutex_);
            messages_.push_back(entry.level + ": " + entry.message);
          }};
}

void LibraryTest::writePdf(const std::string& relativePath, const std::string& text) {
  writeBytes(relativePath,
             quillmark::testing::textPdf({{.content = quillmark::testing::drawImage(0, 0, 612, 792) +
                                                      quillmark::testing::drawText(72, 700, text, true)}}));
}

void LibraryTest::writeBytes(const std::string& relativePath, const std::string& bytes) {
  const auto path = root / relativePath;
  // Parent folders are created first, so nested paths such as 1890/June/gazette.pdf can be written
  // in one call.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> LibraryTest::messages() {
  const std::lock_guard lock(mutex_);
  return messages_;
}

}  // namespace quillmark::library::testing
