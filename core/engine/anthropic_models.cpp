/*
 * Parses normalised Anthropic model names into a family, a major version and a minor version, and
 * answers two capability questions from that parse. normalizeAnthropicModel trims the name and
 * hyphenates dots between digits, anthropicFamily matches the name against the fixed family list,
 * and the two predicates compare the parsed version against thresholds. Callers must normalise
 * first: "claude-sonnet-4.5" left dotted parses as minor 0, because ".5" does not start with a
 * hyphen.
 */
#include "core/engine/anthropic_models.hpp"

#include "core/catalogue/model_index.hpp"
#include "core/util/text_helpers.hpp"

#include <array>
#include <charconv>

namespace quillmark::engine {
namespace {

// A minor version has at most two digits, so the eight-digit date of a snapshot is never read as a
// minor.
constexpr int kMaxMinorDigits = 2;
constexpr std::array<std::string_view, 5> kFamilies = {"opus", "sonnet", "haiku", "fable",
                                                       "mythos"};

// Reads digits at the front of `text`; empty when there are none.
std::optional<int> takeNumber(std::string_view& text, std::size_t maxDigits) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Too many digits is rejected rather than cut short, and `text` is left unchanged: "20250514"
  // with a limit of 2 gives nothing.
  if (digits == 0 || digits > maxDigits) return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + digits, value);
  text.remove_prefix(digits);
  return value;
}

bool isOneOf(const std::string& family, std::initializer_list<std::string_view> names) {
  for (const auto name : names) {
    if (family == name) return true;
  }
  return false;
}

}  // namespace

std::string normalizeAnthropicModel(std::string_view model) {
  return catalogue::hyphenateDigitDots(std::string(util::trimSpace(model)));
}

std::optional<AnthropicFamily> anthropicFamily(std::string_view name) {
  constexpr std::string_view kPrefix = "claude-";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  for (const std::string_view family : kFamilies) {
    // The family must be followed by a hyphen, so "claude-opusx-4" does not match "opus".
    if (!name.starts_with(family) || name.substr(family.size(), 1) != "-") continue;
    std::string_view rest = name.substr(family.size() + 1);
    const auto major = takeNumber(rest, 9);
    // A matched family without a major number ends the search instead of trying the remaining
    // families.
    if (!major) return std::nullopt;
    AnthropicFamily parsed{std::string(family), *major, 0};
    if (rest.starts_with("-")) {
      std::string_view afterDash = rest.substr(1);
      const auto minor = takeNumber(afterDash, kMaxMinorDigits);
      // The minor counts only when it ends the name or is followed by a hyphen. For example,
      // "claude-opus-4-1-20250805" gives minor 1, while "claude-opus-4-20250514" keeps minor 0.
      if (minor && (afterDash.empty() || afterDash.front() == '-')) parsed.minor = *minor;
    }
    return parsed;
  }
  return std::nullopt;
}

bool anthropicAcceptsTemperature(std::string_view normalizedModel) {
  const auto family = anthropicFamily(normalizedModel);
  // Names that do not parse as a known Claude family keep their temperature.
  if (!family) return true;
  if (!isOneOf(family->family, {"opus", "sonnet", "haiku"})) return false;
  // Only opus, sonnet and haiku before 4-7 qualify: sonnet 4-5 gives true, while opus 4-7 and any
  // major 5 give false.
  return family->major < 4 || (family->major == 4 && family->minor < 7);
}

bool isAnthropicEffortCapable(std::string_view normalizedModel) {
  const auto family = anthropicFamily(normalizedModel);
  if (!family) return false;
  if (isOneOf(family->family, {"fable", "mythos"})) return true;
  // Every family from major 5 takes effort. Within major 4, opus qualifies from 4-5 and sonnet
  // from 4-6, and haiku never does.
  if (family->major >= 5) return true;
  if (family->major != 4) return false;
  if (family->family == "opus") return family->minor >= 5;
  if (family->family == "sonnet") return family->minor >= 6;
  return false;
}

}  // namespace quillmark::engine
