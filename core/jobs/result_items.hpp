#pragma once
// Turning one returned line into a result item, the same for both providers once their
// replies are read: non-blank text is a result, blank text an error saying why.

#include "core/jobs/job_service.hpp"

#include <optional>
#include <string>

namespace quillmark::jobs {

struct ReadReply {
  std::string text;
  std::optional<double> cost;
  std::optional<std::string> finishReason;
  std::optional<std::string> refusal;  // the provider's explanation of a refusal
  bool reasoningOnly = false;
};

// The first that applies: a refusal "Declined: {explanation}"; a token-limit finish "Hit the
// Max Tokens limit before writing any text"; reasoning alone "Spent the whole reply on
// reasoning and returned no text"; a safety or recitation finish "Blocked by the provider
// ({finish reason})"; else "Returned an empty response".
std::string emptyResultError(const ReadReply& reply);

// A refusal is an error whatever text came with it, as in a live run; other replies give
// their text, or the empty-result error when it is blank.
ResultItem resultItemOf(std::string customId, const ReadReply& reply);

}  // namespace quillmark::jobs
