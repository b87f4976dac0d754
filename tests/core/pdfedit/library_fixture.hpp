/*
 * Gives each test a temporary folder with a work directory, an app database and a library root
 * holding "1890", registered as a library whose folder and id the tests use. context() pairs the
 * work directory and database with a logger that appends each message to log; storeCleanup saves
 * one page's clean-up of kFile, and the destructor drops the listing kept under id.
 */
#pragma once
// A registered library in a folder of its own with one PDF, "1890/june.pdf", and clean-ups of
// its pages stored as the clean-up screens store them; the library's log lines are kept.

#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/library/add_library.hpp"
#include "core/library/doc_hash.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quillmark::pdfedit {

namespace fs = std::filesystem;

class LibraryWithCleanups : public ::testing::Test {
protected:
  LibraryWithCleanups() : work(temp / "work"), root(temp / "Registers") {
    fs::create_directories(work);
    fs::create_directories(root / "1890");
    database = platform::AppDatabase::Open(temp / "app.db");
    folder = library::addLibrary(context(), root).library;
    id = folder.id;
    // Discards whatever registering the library logged, so tests see only their own lines.
    log.clear();
  }
  ~LibraryWithCleanups() override { cleanup::dropCleanupListing(id); }

  library::LibraryContext context() {
    return {work, *database, [this](const processing::LogEntry& entry) { log.push_back(entry.message); }};
  }

  void writePdf(const std::string& bytes) { std::ofstream(pdf(), std::ios::binary) << bytes; }
  fs::path pdf() const { return root / kFile; }

  void storeCleanup(int page, const std::string& text) {
    cleanup::CleanupRecord record;
    record.docHash = library::docHashOf(kFile);
    record.pageNumber = page;
    record.cleanedText = text;
    record.model = "gpt-5.4";
    record.provider = "openai";
    record.createdAt = "2026-12-15T10:00:00.000Z";
    cleanup::LibraryCleanups cleanups(context(), id);
    // A failed ASSERT here returns only from storeCleanup, so the calling test carries on.
    ASSERT_TRUE(cleanup::saveCleanup(cleanups, cleanups.places(), id, record, cleanups.log()));
  }

  static constexpr const char* kFile = "1890/june.pdf";
  // Declared before work and root, so it is constructed first, as their initializers in the
  // constructor need.
  testing::TempFolder temp;
  fs::path work;
  fs::path root;
  std::unique_ptr<platform::AppDatabase> database;
  library::LibraryFolder folder;
  std::string id;
  std::vector<std::string> log;
};

}  // namespace quillmark::pdfedit
