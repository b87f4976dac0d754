#include "core/engine/repetition.hpp"

#include "core/engine/tokens.hpp"
#include "core/util/text_helpers.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace quillmark::engine {
namespace {

// Whether c tokens with smallest period d are long enough to count as a loop.
bool longEnoughLoop(std::size_t c, std::size_t d) { return c + 1 >= std::max(3 * d, 8 + 2 * d); }

// The largest qualifying run length c and its period d, or {0, 0}. The prefix function runs
// over W read backwards, so prefix length c of that reversal is the last c tokens of W; a
// string and its reversal share their smallest period.
std::pair<std::size_t, std::size_t> longestTrailingLoop(const std::vector<Token>& tokens) {
  const std::size_t length = tokens.size() - 1;  // W = all but the unfinished last token T
  const std::string& last = tokens.back().text;
  auto reversed = [&](std::size_t i) -> const std::string& { return tokens[length - 1 - i].text; };
  std::vector<std::size_t> border(length, 0);
  std::pair<std::size_t, std::size_t> best{0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    std::size_t k = border[i - 1];
    while (k > 0 && reversed(i) != reversed(k)) k = border[k - 1];
    if (reversed(i) == reversed(k)) ++k;
    border[i] = k;
    const std::size_t c = i + 1;
    const std::size_t d = c - k;
    if (longEnoughLoop(c, d) && reversed(d - 1).starts_with(last)) best = {c, d};
  }
  return best;
}

std::string windowKey(const std::vector<Token>& tokens, std::size_t start) {
  std::string key;
  for (std::size_t i = start; i < start + kRepetitionWindow; ++i) {
    key += tokens[i].text;
    key += '\n';  // tokens never hold white space, so this cannot be ambiguous
  }
  return key;
}

}  // namespace

std::string cutLoop(std::string_view text) {
  const std::vector<Token> tokens = tokenize(text);
  if (tokens.size() < kMinTokensForLoop) return std::string(text);
  const auto [c, d] = longestTrailingLoop(tokens);
  if (c == 0) return std::string(text);
  const std::size_t length = tokens.size() - 1;
  const std::size_t cutBefore = tokens[length - c + d].offset;
  return std::string(util::trimTrailingSpace(text.substr(0, cutBefore)));
}

double repetitionRatio(std::string_view text) {
  const std::vector<Token> tokens = tokenize(text);
  if (tokens.size() < kMinTokensForRepetition) return 0;
  const std::size_t windows = tokens.size() - kRepetitionWindow + 1;
  std::vector<std::string> keys;
  keys.reserve(windows);
  std::unordered_map<std::string_view, std::size_t> counts;
  for (std::size_t i = 0; i < windows; ++i) keys.push_back(windowKey(tokens, i));
  for (const std::string& key : keys) ++counts[key];
  std::size_t repeated = 0;
  for (const std::string& key : keys) repeated += counts[key] >= kRepetitionMinOccurrences ? 1 : 0;
  return static_cast<double>(repeated) / static_cast<double>(windows);
}

bool isRepetitive(std::string_view text, std::optional<std::string_view> ocrText) {
  const double ratio = repetitionRatio(text);
  if (ratio < kRepetitiveRatio) return false;
  return !ocrText || ratio - repetitionRatio(*ocrText) > kRepetitiveMargin;
}

double lengthRatio(std::string_view ocrText, std::string_view cleanedText) {
  const std::size_t ocrTokens = tokenize(ocrText).size();
  if (ocrTokens == 0) return 1;
  return static_cast<double>(tokenize(cleanedText).size()) / static_cast<double>(ocrTokens);
}

}  // namespace quillmark::engine
