#pragma once
// Detecting a model that repeats itself: a trailing loop in a transcription (cut off where it
// began) and the share of repeated passages in a clean-up reply. Linear in the text length.

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::engine {

// A reply of fewer tokens is never cut: too short to tell a loop from a refrain.
inline constexpr std::size_t kMinTokensForLoop = 10;
inline constexpr std::size_t kMinTokensForRepetition = 40;
inline constexpr std::size_t kRepetitionWindow = 8;
inline constexpr std::size_t kRepetitionMinOccurrences = 3;
inline constexpr double kRepetitiveRatio = 0.15;
inline constexpr double kRepetitiveMargin = 0.1;

// The text cut just after the first copy of a trailing repeated passage (trailing white space
// removed), or the text unchanged when it does not end in a loop. The last token must continue
// the repetition and the repeated run must span at least max(3 × period, 8 + 2 × period)
// tokens.
std::string cutLoop(std::string_view text);

// Share of 8-token windows whose exact sequence occurs 3 or more times; 0 below 40 tokens.
double repetitionRatio(std::string_view text);

// The ratio is at least 0.15 and, given the OCR text, exceeds the OCR text's own by more than
// 0.1 (a register that really repeats itself is not a looping model).
bool isRepetitive(std::string_view text, std::optional<std::string_view> ocrText = std::nullopt);

// Tokens of the cleaned text divided by tokens of the OCR text; 1 when the OCR has none.
double lengthRatio(std::string_view ocrText, std::string_view cleanedText);

}  // namespace quillmark::engine
