// Batch folders that cannot be trusted as they stand: a copy whose manifest names its original,
// a link to another batch, a manifest that is unreadable or gone. None may write into another
// batch or vanish from the list; each is listed as damaged with why, and mended by repair.

#include "core/storage/batch_check.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/batch_lock.hpp"
#include "core/storage/batch_removal.hpp"
#include "core/storage/batch_repair.hpp"
#include "core/storage/batch_store.hpp"
#include "tests/core/storage/batch_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace quillmark::storage {
namespace {

namespace fs = std::filesystem;
using test::imageFile;

// batch-a stays intact; batch-b is the damaged folder each case builds from it.
constexpr const char* kOriginal = "batch-a";
constexpr const char* kDamaged = "batch-b";

// make builds the damaged folder, reason is the expected start of the reason text, and repairable
// says whether repair may succeed.
struct DamageCase {
  const char* name;
  std::function<void(test::WorkingFolderFixture&)> make;
  BatchDamage damage;
  const char* reason;
  bool repairable;
};

void copyOriginal(test::WorkingFolderFixture& folder) {
  // A recursive copy, so batch-b's manifest still carries id batch-a.
  fs::copy(folder.batch(kOriginal), folder.batch(kDamaged), fs::copy_options::recursive);
}

const DamageCase kDamageCases[] = {
    {"CopiedFolder", copyOriginal, BatchDamage::ManifestOfAnother,
     "its manifest.json belongs to batch batch-a (the folder was copied or renamed)", true},
    {"LinkToAnotherBatch",
     [](test::WorkingFolderFixture& folder) { fs::create_directory_symlink(kOriginal, folder.batch(kDamaged)); },
     BatchDamage::LinkToAnother, "the folder is a link to batch batch-a", false},
    {"UnreadableManifest",
     [](test::WorkingFolderFixture& folder) {
       copyOriginal(folder);
       // A truncated manifest written over the copied one; the ofstream truncates the file first.
       std::ofstream(folder.batch(kDamaged) / "manifest.json") << "{\"id\": \"batch-b\", \"files\": [";
     },
     BatchDamage::ManifestUnreadable, "its manifest.json cannot be read (", true},
    {"MissingManifest",
     [](test::WorkingFolderFixture& folder) {
       copyOriginal(folder);
       // The two copied page records remain, which the reason counts.
       fs::remove(folder.batch(kDamaged) / "manifest.json");
     },
     BatchDamage::ManifestMissing, "its manifest.json is missing; 2 saved pages remain", true},
};

class DamagedBatch : public ::testing::TestWithParam<DamageCase> {
protected:
  // The original has two completed image files, each with its page record, before the case builds
  // batch-b.
  void SetUp() override {
    folder_.writeManifest(kOriginal, "completed", Json::array({imageFile("p1", "completed"), imageFile("p2", "completed")}));
    folder_.writePages(kOriginal, {"p1", "p2"});
    GetParam().make(folder_);
  }
  // Reads the manifest afresh on each call, so comparing two calls catches any write made through
  // batch-b.
  Json originalOnDisk() const { return *platform::readJsonFile(folder_.batch(kOriginal) / "manifest.json"); }

  test::WorkingFolderFixture folder_;
};

TEST_P(DamagedBatch, IsListedWithWhyAndRefusedInsteadOfWritingIntoAnotherBatch) {
  const DamageCase& damage = GetParam();
  const Json before = originalOnDisk();

  // The damaged folder appears neither as a healthy batch nor goes missing; it sits in the damaged
  // list.
  const BatchListing listing = listAllBatches(folder_.root());
  ASSERT_EQ(listing.batches.size(), 1u);
  EXPECT_EQ(listing.batches[0].id, kOriginal);
  ASSERT_EQ(listing.damaged.size(), 1u);
  EXPECT_EQ(listing.damaged[0].id, kDamaged);
  EXPECT_EQ(listing.damaged[0].damage, damage.damage);
  EXPECT_TRUE(listing.damaged[0].reason.starts_with(damage.reason)) << listing.damaged[0].reason;

  // try/catch rather than EXPECT_THROW, so the message and repairable() can be checked; rfind(...,
  // 0) == 0 is a starts-with test.
  try {
    renameBatch(folder_.root(), kDamaged, "Renamed");
    ADD_FAILURE() << "a damaged batch was renamed";
  } catch (const DamagedBatchError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Batch batch-b is damaged: " + std::string(damage.reason), 0), 0u)
        << error.what();
    EXPECT_EQ(error.repairable(), damage.repairable);
  }
  EXPECT_THROW(finalizeBatch(folder_.root(), kDamaged), DamagedBatchError);
  // loadBatch must report the damage, not that the batch is missing.
  EXPECT_THROW(loadBatch(folder_.root(), kDamaged), DamagedBatchError) << "not \"not found\": its pages are there";
  EXPECT_EQ(originalOnDisk(), before) << "the original batch was written through the damaged one";
}

TEST_P(DamagedBatch, RepairMakesItABatchOfItsOwnOrIsRefusedForALink) {
  const DamageCase& damage = GetParam();
  if (!damage.repairable) {
    // A link cannot be repaired, and repair leaves the link itself in place.
    EXPECT_THROW(repairBatch(folder_.root(), kDamaged), DamagedBatchError);
    EXPECT_TRUE(fs::is_symlink(folder_.batch(kDamaged)));
    return;
  }
  const Json before = originalOnDisk();
  const auto repaired = repairBatch(folder_.root(), kDamaged);
  ASSERT_TRUE(repaired);
  EXPECT_EQ(repaired->repaired, damage.damage);
  EXPECT_EQ(repaired->manifest.id, kDamaged);
  EXPECT_EQ(repaired->manifest.files.size(), 2u);
  EXPECT_EQ(checkBatch(folder_.root(), kDamaged)->damage, BatchDamage::None);
  EXPECT_FALSE(repairBatch(folder_.root(), kDamaged)) << "nothing left to repair";
  // Both batches are now listed, and each has 2 completed files, so row order does not matter
  // here.
  EXPECT_EQ(listBatches(folder_.root()).size(), 2u);
  EXPECT_EQ(listBatches(folder_.root())[0].completedCount, 2);

  ASSERT_TRUE(renameBatch(folder_.root(), kDamaged, "Renamed"));
  EXPECT_EQ(originalOnDisk(), before);
  if (damage.damage == BatchDamage::ManifestUnreadable) {
    // The unreadable manifest is kept under a new name, byte for byte.
    EXPECT_EQ(repaired->keptManifest, "manifest.corrupt.json");
    std::ifstream kept(folder_.batch(kDamaged) / "manifest.corrupt.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"id\": \"batch-b\", \"files\": [");
  }
  if (damage.damage == BatchDamage::ManifestOfAnother) {
    // formerId records batch-a, while the name copied from batch-a stays as it was.
    EXPECT_EQ(repaired->formerId, kOriginal);
    EXPECT_EQ(repaired->manifest.name, "Batch batch-a") << "a copy keeps everything but the id";
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, DamagedBatch, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RebuiltManifest, HoldsEachDocumentOfThePageRecordsAndLeavesPdfCountsToAResume) {
  test::WorkingFolderFixture folder;
  folder.writePage("lost", "img", {{"fileName", "letter.jpg"}, {"timestamp", "2026-02-01T09:00:00.000Z"}});
  // Pages 1 and 3 of one PDF, with page 2 absent; page ids of the form "<id>-page-<n>" group into
  // file "doc".
  for (int page : {1, 3}) {
    folder.writePage("lost", "doc-page-" + std::to_string(page),
                     {{"fileName", "register.pdf (Page " + std::to_string(page) + ")"},
                      {"parentFileName", "register.pdf"}, {"pageNumber", page},
                      {"timestamp", "2026-02-01T08:00:00.000Z"}});
  }
  // Only page records were written, so the batch counts as missing its manifest.
  ASSERT_EQ(checkBatch(folder.root(), "lost")->damage, BatchDamage::ManifestMissing);
  fs::create_directories(folder.batch("stray") / "transcriptions");
  // An empty transcriptions folder without a manifest yields no check result at all.
  EXPECT_FALSE(checkBatch(folder.root(), "stray")) << "a folder with neither manifest nor pages is no batch";

  const auto repaired = repairBatch(folder.root(), "lost");
  ASSERT_TRUE(repaired);
  const BatchManifest& manifest = repaired->manifest;
  ASSERT_EQ(manifest.files.size(), 2u);
  EXPECT_EQ(manifest.files[0].id, "img");
  EXPECT_EQ(manifest.files[0].originalName, "letter.jpg");
  EXPECT_EQ(manifest.files[0].status, "completed");
  EXPECT_EQ(manifest.files[1].id, "doc");
  EXPECT_EQ(manifest.files[1].originalName, "register.pdf");
  EXPECT_EQ(manifest.files[1].type, "pdf");
  // Page 3 being the highest seen does not prove a count of 3, so no pageCount is set and the file
  // stays pending.
  EXPECT_EQ(manifest.files[1].status, "pending") << "page 2 may be missing: a resume counts and sends it";
  EXPECT_FALSE(manifest.files[1].pageCount);
  EXPECT_EQ(manifest.status, "pending");
  // The PDF pages at 08:00 are earlier than the image at 09:00, so they set createdAt.
  EXPECT_EQ(manifest.createdAt, "2026-02-01T08:00:00.000Z") << "the earliest page";
  // The provider comes from the page records, which carry the fixture's default "openai".
  EXPECT_EQ(manifest.provider, "openai");
  EXPECT_EQ(listBatches(folder.root())[0].status, "pending");
}

TEST(RunningBatch, IsNeitherDeletedNorCleanedNorRepairedWhileItsRunLockIsHeld) {
  test::WorkingFolderFixture folder;
  folder.writeManifest("old", "completed", Json::array({imageFile("a", "completed")}), "2020-01-01T10:00:00.000Z");
  folder.writePages("old", {"a"});
  fs::copy(folder.batch("old"), folder.batch("copy"), fs::copy_options::recursive);
  {
    // Both run locks are held until the end of this block.
    const auto run = tryLockBatchRun(folder.batch("old"));
    const auto copyRun = tryLockBatchRun(folder.batch("copy"));
    ASSERT_TRUE(run && copyRun);
    EXPECT_TRUE(isBatchRunLocked(folder.batch("old")));
    EXPECT_THROW(deleteBatch(folder.root(), "old"), util::Error);
    // old was created in 2020 and is completed, yet the clean-up deletes nothing while its run is
    // locked.
    EXPECT_EQ(deleteCompletedBatchesOlderThan(folder.root(), 30), 0);
    EXPECT_THROW(repairBatch(folder.root(), "copy"), util::Error);
    EXPECT_TRUE(fs::exists(folder.batch("old") / "manifest.json"));
  }
  // Once the locks are released old is deleted; copy, being damaged, is not counted and still
  // exists for the next line.
  EXPECT_EQ(deleteCompletedBatchesOlderThan(folder.root(), 30), 1) << "once the run has ended";
  EXPECT_NO_THROW(deleteBatch(folder.root(), "copy")) << "a damaged batch can be deleted";
  EXPECT_FALSE(fs::exists(folder.batch("copy")));
}

}  // namespace
}  // namespace quillmark::storage
