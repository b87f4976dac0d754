/*
 * Tests how listBatches derives a batch's status and completed count from the page records on
 * disk, set against the manifest's file list, over a table of cases. Each case writes one manifest
 * and a set of page records and checks the single row listed. The cases cover a manifest status
 * that is out of date in either direction, PDFs with and without a page count, and statuses the
 * list keeps regardless of pages.
 */
#include "core/storage/batch_list.hpp"
#include "tests/core/storage/batch_fixture.hpp"

#include <gtest/gtest.h>

namespace quillmark::storage {
namespace {

using test::imageFile;
using test::pdfFile;

struct StatusCase {
  const char* name;
  const char* manifestStatus;
  Json files;
  std::vector<std::string> pageIds;
  Json extra;
  const char* expectedStatus;
  // The count is of files judged complete, not of page records.
  int expectedComplete;
};

class DerivedStatus : public ::testing::TestWithParam<StatusCase> {};

// The list trusts the page records on disk over the manifest, which is saved only now and then.
TEST_P(DerivedStatus, FollowsThePageRecords) {
  const StatusCase& c = GetParam();
  test::WorkingFolderFixture folder;
  folder.writeManifest("batch-1", c.manifestStatus, c.files, "2026-01-01T10:00:00.000Z", c.extra);
  folder.writePages("batch-1", c.pageIds);
  const auto rows = listBatches(folder.root());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].status, c.expectedStatus);
  EXPECT_EQ(rows[0].completedCount, c.expectedComplete);
  // fileCount follows the manifest's file list, not the pages found.
  EXPECT_EQ(rows[0].fileCount, static_cast<int>(c.files.size()));
}

// A remote section marks the batch as sent as a provider job.
const Json kRemote = {{"remote", {{"provider", "anthropic"}, {"jobs", Json::array()}}}};

// Traced: "a" plus d-page-1 and d-page-2 complete both files (2). Pages 1 and 3 of a 3-page PDF
// leave it incomplete, so a "completed" manifest reads as pending unless the batch is remote. A
// countless PDF counts only when the manifest is past pending, as in the error case, and a count
// of 0 never completes.
INSTANTIATE_TEST_SUITE_P(
    Table, DerivedStatus,
    ::testing::Values(
        StatusCase{"pending_with_every_page_saved_is_completed", "pending",
                   Json::array({imageFile("a"), pdfFile("d", 2)}), {"a", "d-page-1", "d-page-2"}, {}, "completed", 2},
        StatusCase{"pending_with_every_page_saved_but_a_file_in_error_is_error", "pending",
                   Json::array({imageFile("a", "error"), imageFile("b")}), {"a", "b"}, {}, "error", 2},
        StatusCase{"completed_with_a_pdf_page_missing_is_pending", "completed",
                   Json::array({pdfFile("d", 3, "completed")}), {"d-page-1", "d-page-3"}, {}, "pending", 0},
        StatusCase{"completed_provider_job_batch_with_a_page_missing_stays", "completed",
                   Json::array({pdfFile("d", 3, "completed")}), {"d-page-1"}, kRemote, "completed", 0},
        StatusCase{"processing_part_done_is_pending", "processing", Json::array({imageFile("a"), imageFile("b")}),
                   {"a"}, {}, "pending", 1},
        StatusCase{"submitted_stays_even_when_all_pages_are_back", "submitted", Json::array({imageFile("a")}), {"a"},
                   {}, "submitted", 1},
        StatusCase{"pdf_without_count_is_complete_only_after_finalize", "pending",
                   Json::array({pdfFile("d", std::nullopt, "completed")}), {"d-page-1"}, {}, "pending", 0},
        StatusCase{"finalized_pdf_without_count_is_complete", "error",
                   Json::array({pdfFile("d", std::nullopt, "completed"), imageFile("b", "error")}), {"d-page-1"}, {},
                   "error", 1},
        StatusCase{"pdf_counted_as_zero_pages_is_never_complete", "pending", Json::array({pdfFile("d", 0)}), {}, {},
                   "pending", 0},
        StatusCase{"empty_batch_keeps_its_status", "pending", Json::array(), {}, {}, "pending", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::storage
