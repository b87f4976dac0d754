/*
 * Turns a reply into a ResultItem once it has been read the same way for either provider. A
 * refusal, whether the provider reported it or it was found in the text, becomes a refused error.
 * Blank text becomes a blank error with a reason, and anything else is the text. Cost and finish
 * reason are carried over in every case.
 */
#include "core/jobs/result_items.hpp"

#include "core/engine/reply_text.hpp"
#include "core/util/text_helpers.hpp"

namespace quillmark::jobs {
namespace {

bool isSafetyFinish(const std::string& reason) {
  // The match ignores ASCII case and looks for a substring, so "SAFETY" and "IMAGE_SAFETY" both
  // count.
  return util::asciiLower(reason).find("safety") != std::string::npos;
}

}  // namespace

std::string emptyResultError(const ReadReply& reply) {
  const std::string reason = reply.finishReason.value_or("");
  if (reply.refusal) return "Declined: " + *reply.refusal;
  if (engine::isLimitFinish(reason)) return "Hit the Max Tokens limit before writing any text";
  if (reply.reasoningOnly) return "Spent the whole reply on reasoning and returned no text";
  // The order of the checks matters: a refusal wins over any finish reason, and a reply that was
  // reasoning alone wins over a safety finish.
  if (isSafetyFinish(reason) || engine::isRecitationFinish(reason)) return "Blocked by the provider (" + reason + ")";
  return "Returned an empty response";
}

ResultItem resultItemOf(std::string customId, const ReadReply& reply) {
  ResultItem item{std::move(customId), std::nullopt, reply.cost, reply.finishReason, std::nullopt, false, false};
  if (reply.refusal || engine::isRefusal(reply.text)) {
    item.refused = true;
    // Without a provider explanation the refusal was found in the text itself, so a fixed message
    // is used instead of the empty-result reasons.
    item.error = reply.refusal ? emptyResultError(reply) : "AI refused to transcribe";
  } else if (util::isBlank(reply.text)) {
    item.blank = true;
    item.error = emptyResultError(reply);
  } else {
    item.text = reply.text;
  }
  return item;
}

}  // namespace quillmark::jobs
