/*
 * Turns a model's reply into page text and judges how it ended. extractTranscription narrows the
 * reply to the first marked section and hands it to stripFences. stripLineNumbers walks the text
 * line by line and threads one running counter through withoutRisingNumber, so whether a prefix is
 * removed depends on the lines before it. classifyStop combines the finish-reason checks with
 * cutLoop from the repetition rules, and tests for a loop before the limit, so a looping reply
 * that also hit the limit is reported as a loop.
 */
#include "core/engine/reply_text.hpp"

#include "core/engine/repetition.hpp"
#include "core/util/text_helpers.hpp"

#include <array>
#include <cctype>
#include <cstdlib>

namespace quillmark::engine {
namespace {

constexpr std::string_view kMarker = "Transcription:";
constexpr std::string_view kFence = "```";

constexpr std::array<std::string_view, 6> kRefusalPhrases = {
    "I can't assist with that",
    "I'm sorry, I can't",
    "I'm unable to transcribe text from images",
    "unable to transcribe text from images",
    "consider using OCR",
    "Optical Character Recognition",
};

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The line without its number prefix when the number rises above `counter`.
std::string_view withoutRisingNumber(std::string_view line, double& counter) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const std::size_t digitsStart = i;
  while (i < line.size() && isDigit(line[i])) ++i;
  // The prefix needs at least one digit followed by a colon, so "12abc" or a bare "12" is returned
  // unchanged.
  if (i == digitsStart || i == line.size() || line[i] != ':') return line;
  const std::size_t afterColon = i + 1;
  const bool endsLine = afterColon == line.size();
  // The colon must end the line or be followed by a space or tab, so a time such as "3:15" is
  // kept.
  if (!endsLine && line[afterColon] != ' ' && line[afterColon] != '\t') return line;
  // Numbers may be long; a double compares them like the rest of the product does.
  const double number =
      std::strtod(std::string(line.substr(digitsStart, i - digitsStart)).c_str(), nullptr);
  // With the counter at 3, "4: text" sets it to 4 and returns "text", while a following "2: x" is
  // kept whole because 2 is not above 4.
  if (number <= counter) return line;
  counter = number;
  // Only one space or tab after the colon is removed, and a line that is just "5:" becomes empty.
  return line.substr(endsLine ? afterColon : afterColon + 1);
}

}  // namespace

std::string extractTranscription(std::string_view reply) {
  const auto marker = reply.find(kMarker);
  // A reply without the marker is fence-stripped whole.
  if (marker == std::string_view::npos) return stripFences(reply);
  std::string_view rest = reply.substr(marker + kMarker.size());
  const auto next = rest.find(kMarker);
  // Only the first marked section is used; a second "Transcription:" ends it.
  if (next != std::string_view::npos) rest = rest.substr(0, next);
  return stripFences(rest);
}

std::string stripFences(std::string_view reply) {
  std::string_view text = util::trimSpace(reply);
  if (text.substr(0, kFence.size()) == kFence) {
    text.remove_prefix(kFence.size());
    while (!text.empty() && isWordChar(text.front())) text.remove_prefix(1);
    if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  }
  // The closing fence is checked on its own, so a reply with only a closing fence still loses it.
  if (text.size() >= kFence.size() && text.substr(text.size() - kFence.size()) == kFence) {
    text.remove_suffix(kFence.size());
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  }
  // Trimmed again because the text inside the fences may begin or end with white space.
  return std::string(util::trimSpace(text));
}

bool isRefusal(std::string_view text) {
  for (const std::string_view phrase : kRefusalPhrases) {
    if (text.find(phrase) != std::string_view::npos) return true;
  }
  return false;
}

bool isLimitFinish(std::string_view finishReason) {
  // Lower-casing first makes "MAX_TOKENS" and "Length" match as well.
  const std::string reason = util::asciiLower(std::string(finishReason));
  return reason == "length" || reason == "max_tokens";
}

bool isRecitationFinish(std::string_view finishReason) {
  return util::asciiLower(std::string(finishReason)) == "recitation";
}

bool isNormalFinish(std::string_view finishReason) {
  const std::string reason = util::asciiLower(std::string(finishReason));
  return reason.empty() || reason == "stop" || reason == "end_turn" || reason == "stop_sequence";
}

std::string stripLineNumbers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The counter starts at 0, so the first stripped number must be at least 1; "0: " is kept.
  double counter = 0;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find('\n', start);
    // When no newline is left, end is npos, and substr clamps the oversized count to the rest of
    // the text.
    out += withoutRisingNumber(text.substr(start, end - start), counter);
    if (end == std::string_view::npos) break;
    // The newline is put back only between lines, so a trailing newline in the input survives.
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::optional<StopKind> classifyStop(std::string_view finishReason, std::string_view text) {
  if (isNormalFinish(finishReason)) return std::nullopt;
  // cutLoop returns the text unchanged when there is no loop, so any change in size means a loop
  // was cut.
  if (cutLoop(text).size() != text.size()) return StopKind::Loop;
  if (isLimitFinish(finishReason)) return StopKind::Limit;
  // Every other abnormal reason lands here, including "recitation" and reasons this code does not
  // name.
  return StopKind::Recited;
}

}  // namespace quillmark::engine
