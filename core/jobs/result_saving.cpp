/*
 * Saves one returned result into the batch folder. saveResult parses the id strictly, loads the
 * staging record named by its "p{N}" part, and works out the page text once. The primary request
 * then either writes the page's transcription under the page lock or records its error in the
 * staging record. A "_v{k}" request writes a version or is dropped. Records take their model and
 * provider from the job, the page details from the staging record and the cost from the result.
 */
#include "core/jobs/result_saving.hpp"

#include "core/engine/repetition.hpp"
#include "core/engine/reply_text.hpp"
#include "core/jobs/request_ids.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/page_store.hpp"
#include "core/storage/versions.hpp"
#include "core/util/text_helpers.hpp"

namespace quillmark::jobs {
namespace {

constexpr const char* kNoResult = "No result";
constexpr const char* kBatchVersionPrefix = "batch-";

struct PageText {
  std::string text;
  std::optional<engine::StopKind> stoppedEarly;
  bool counts = false;
};

// The transcription out of the reply, its loop cut, and whether it makes a page: text that is
// not empty, or a recitation stop (kept empty and marked), never a refusal.
PageText pageTextOf(const ResultItem& item) {
  PageText page;
  // With no text the page stays empty, and only a recitation finish can still make it count.
  if (item.text) page.text = engine::extractTranscription(*item.text);
  const std::string finish = item.finishReason.value_or("");
  page.stoppedEarly = engine::classifyStop(finish, page.text);
  // The stop is classified on the extracted text, and a loop stop cuts the repeated part before
  // anything is saved.
  if (page.stoppedEarly == engine::StopKind::Loop) page.text = engine::cutLoop(page.text);
  // Example: a refusal never counts, whatever text came with it. Blank text with a recitation
  // finish counts and is saved empty, with its stop kind recorded.
  page.counts = !item.refused && (!util::isBlank(page.text) || engine::isRecitationFinish(finish));
  return page;
}

storage::TranscriptionRecord pageRecord(const RemoteStagingRecord& staged, const RemoteJob& job,
                                        const ResultItem& item, const PageText& page) {
  storage::TranscriptionRecord record;
  record.fileId = staged.fileId;
  record.fileName = staged.fileName;
  record.transcription = page.text;
  record.model = job.model;
  record.provider = job.provider;
  record.timestamp = storage::nowIso();
  record.pageNumber = staged.pageNumber;
  record.parentFileName = staged.parentFileName;
  record.thumbnail = staged.thumbnail;
  record.sourceFileName = staged.sourceFileName;
  record.sourceFileSize = staged.sourceFileSize;
  record.sourceLastModified = staged.sourceLastModified;
  record.cost = item.cost;
  record.edits = staged.edits;
  record.stoppedEarly = engine::stopKindField(page.stoppedEarly);
  return record;
}

SavedResult saveVersion(const std::filesystem::path& batchFolder, const RemoteStagingRecord& staged,
                        const RemoteJob& job, const ResultItem& item, const PageText& page) {
  // A version that gives no page writes nothing, not even an error; only the primary request
  // records one.
  if (!page.counts) return SavedResult::VersionDropped;
  storage::VersionRecord version;
  // Example: result id "p4_v2" gives version id "batch-p4_v2", so importing the same result again
  // produces the same version id.
  version.versionId = kBatchVersionPrefix + item.customId;
  version.fileId = staged.fileId;
  version.model = job.model;
  version.provider = job.provider;
  version.transcription = page.text;
  version.timestamp = storage::nowIso();
  version.cost = item.cost;
  version.stoppedEarly = engine::stopKindField(page.stoppedEarly);
  storage::saveVersion(batchFolder, version);
  return SavedResult::VersionSaved;
}

SavedResult savePage(const std::filesystem::path& batchFolder, RemoteStagingRecord staged, const RemoteJob& job,
                     const ResultItem& item, const PageText& page) {
  if (!page.counts) {
    // The error is written to the staging record. finalizeRemoteBatch finds no saved page for it
    // and reports this message for the document.
    staged.error = item.error.value_or(kNoResult);
    writeStagingRecord(batchFolder, staged);
    return SavedResult::PageFailed;
  }
  // Under the page lock: the editor may already have the page open from an earlier import.
  const platform::FileLock lock = storage::lockPage(batchFolder, staged.fileId);
  storage::writeTranscription(batchFolder, staged.fileId, pageRecord(staged, job, item, page));
  return SavedResult::PageSaved;
}

}  // namespace

SavedResult saveResult(const std::filesystem::path& batchFolder, const RemoteJob& job, const ResultItem& item) {
  const auto id = parseTranscriptionRequestId(item.customId);
  if (!id) return SavedResult::Skipped;
  std::optional<RemoteStagingRecord> staged = readStagingRecord(batchFolder, id->pageRequest);
  // A missing or unreadable staging record leaves no page to save to, so the result is skipped
  // instead of raising an error.
  if (!staged) return SavedResult::Skipped;
  const PageText page = pageTextOf(item);
  // Versions and the primary request share the staging record of "p{N}", so a version is filed
  // under the same page id.
  if (id->version) return saveVersion(batchFolder, *staged, job, item, page);
  return savePage(batchFolder, std::move(*staged), job, item, page);
}

}  // namespace quillmark::jobs
