/*
 * Turns one returned request into a decision for its page. judgeResult decides whether the reply
 * is usable text or an error. assembleResult then applies that verdict, at once for a whole page
 * or through the record's `partial` slots for a split page, and adds the cost. failUnfinishedParts
 * closes the split pages that can no longer complete. Both assembleResult and failUnfinishedParts
 * change the record, so it must be saved for the partial state to carry over between collections.
 */
#include "core/cleanup/batch_results.hpp"

#include "core/cleanup/part_answers.hpp"
#include "core/engine/cleanup_page.hpp"
#include "core/engine/repetition.hpp"
#include "core/engine/reply_text.hpp"

#include <algorithm>

namespace quillmark::cleanup {

ResultVerdict judgeResult(const jobs::ResultItem& result, const CleanupItem& item, const std::string& model,
                          const std::function<std::optional<std::string>()>& ocrText) {
  // The limit check applies both to text replies and to blank optional parts.
  const bool limit = engine::isLimitFinish(result.finishReason.value_or(""));
  if (result.text && !result.refused) {
    if (limit) return {std::nullopt, kCutOffMessage};
    const std::string text = engine::stripFences(*result.text);
    // Repetition in the reply alone is not enough to fail it. The check against the OCR text must
    // agree, and without OCR text the reply is kept.
    if (engine::isRepetitive(text)) {
      const auto ocr = ocrText ? ocrText() : std::nullopt;
      if (ocr && engine::isRepetitive(text, *ocr)) {
        return {std::nullopt, model + ": " + engine::kRepeatedPassagesMessage};
      }
    }
    return {text, std::nullopt};
  }
  // A blank answer to an optional part becomes "", which fills its slot as answered.
  if (item.optional && result.blank && !result.refused && !limit) return {std::string(), std::nullopt};
  return {std::nullopt, result.error.value_or("Returned an empty response")};
}

std::optional<PageOutcome> assembleResult(RemoteCleanupRecord& record, const CleanupItem& item,
                                          const ResultVerdict& verdict, std::optional<double> cost) {
  if (cost) record.costUsd += *cost;
  // An item with no part, no parts, or a parts count of 0 or less is handled as a whole page.
  if (!item.part || !item.parts || *item.parts <= 0) {
    return PageOutcome{item.docHash, item.pageNumber, verdict.text, verdict.error, cost};
  }
  const std::string key = partialKey(item.docHash, item.pageNumber);
  PartialPage& page = record.partial[key];
  page.replies.resize(static_cast<std::size_t>(*item.parts));
  if (cost) page.cost += *cost;
  // Once a part has failed, later parts only add their cost. This way the page's failure is
  // reported exactly once.
  if (page.failed) return std::nullopt;
  if (verdict.error) {
    page.failed = true;
    return PageOutcome{item.docHash, item.pageNumber, std::nullopt, verdict.error, page.cost};
  }
  // An out-of-range part index is clamped. Example: part 5 of 3 fills slot 2, and part -1 fills
  // slot 0.
  const auto slot = static_cast<std::size_t>(std::clamp(*item.part, 0, *item.parts - 1));
  page.replies[slot] = verdict.text;
  // Example: with 3 parts and only slots 0 and 2 answered, the page waits for slot 1.
  if (std::any_of(page.replies.begin(), page.replies.end(), [](const auto& reply) { return !reply; })) return std::nullopt;
  std::vector<std::string> answers;
  for (const auto& reply : page.replies) answers.push_back(*reply);
  // The outcome's cost is the sum over all the parts. The entry is erased only after the outcome
  // is built from it.
  PageOutcome outcome{item.docHash, item.pageNumber, joinPartAnswers(answers), std::nullopt, page.cost};
  record.partial.erase(key);
  return outcome;
}

void failUnfinishedParts(RemoteCleanupRecord& record) {
  for (const auto& [key, page] : record.partial) {
    // A page that already failed was counted when its part failed, so it is not counted again.
    if (page.failed) continue;
    ++record.failed;
    record.lastError = kPartsNeverSentMessage;
  }
  record.partial.clear();
}

}  // namespace quillmark::cleanup
