#pragma once
// What a returned clean-up request means for its page: an answer is checked as a live
// clean-up checks it (cut off at the output limit, repeating itself), and the parts of a
// split page, which may come back in different jobs, are kept in the record's `partial` until
// the page is whole or one of its parts failed.

#include "core/cleanup/batch_record.hpp"
#include "core/jobs/job_service.hpp"

#include <functional>
#include <optional>
#include <string>

namespace quillmark::cleanup {

inline constexpr const char* kCutOffMessage = "Cut off at the Max Tokens limit before the end of the page";
inline constexpr const char* kPartsNeverSentMessage = "Some parts of a page were never sent, so it was not saved";

// The answer (fences removed) or why it fails.
struct ResultVerdict {
  std::optional<std::string> text;
  std::optional<std::string> error;
};

// `ocrText` gives the page's OCR text when it can be read, for the repetition check. An
// optional part may answer with nothing, unless it stopped at the limit; a request that failed
// at the provider is a failure even for an optional part.
ResultVerdict judgeResult(const jobs::ResultItem& result, const CleanupItem& item, const std::string& model,
                          const std::function<std::optional<std::string>()>& ocrText);

// A page decided by a result.
struct PageOutcome {
  std::string docHash;
  int pageNumber = 0;
  std::optional<std::string> text;   // to save
  std::optional<std::string> error;  // failed
  std::optional<double> cost;
};

// Applies a verdict for `item` to the record: a whole page is decided at once; a part fills
// its slot in `partial` (a page whose part failed is decided failed once, later parts are
// ignored), and the page is decided when every slot is filled, its text the joined answers.
// Adds `cost` to the record's spend.
std::optional<PageOutcome> assembleResult(RemoteCleanupRecord& record, const CleanupItem& item,
                                          const ResultVerdict& verdict, std::optional<double> cost);

// Ends the pages whose parts will never all come back: each not already failed counts as
// failed with kPartsNeverSentMessage; `partial` is emptied.
void failUnfinishedParts(RemoteCleanupRecord& record);

}  // namespace quillmark::cleanup
