// The line that ends a run: documents as the manifest counts them, and the pages saved when the
// document counts alone would hide them.

#include "core/processing/run_ending.hpp"

#include <gtest/gtest.h>

namespace quillmark::processing {
namespace {

struct SummaryCase {
  const char* name;
  int documents, completedDocuments, failedDocuments;
  int pages, savedPages;
  const char* line;
};

class RunSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(RunSummary, SaysWhatWasSaved) {
  const SummaryCase& c = GetParam();
  storage::BatchManifest manifest;
  manifest.stats.total = c.documents;
  manifest.stats.completed = c.completedDocuments;
  manifest.stats.failed = c.failedDocuments;
  ProcessingStats pageStats;
  pageStats.total = c.pages;
  pageStats.completed = c.savedPages;
  EXPECT_EQ(completedLine(manifest, pageStats), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunSummary,
    ::testing::Values(
        // Regression: a 20-page PDF with 13 pages saved read as nothing done.
        SummaryCase{"PdfPartlySaved", 1, 0, 1, 20, 13, "Completed processing 0 items (1 failed): 13 of 20 pages saved"},
        SummaryCase{"EveryPageSaved", 2, 2, 0, 4, 4, "Completed processing 2 items (0 failed)"},
        SummaryCase{"ImagesCountedAsThemselves", 2, 1, 1, 2, 1, "Completed processing 1 items (1 failed)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::processing
