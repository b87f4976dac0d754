/*
 * Applies changes to the settings record under the rules the screens enforce. updateSettings
 * merges a partial record. setSettingByPath handles one dotted path with a value given as text: it
 * splits the path, finds the current field, parses the text, and checks kind and limits. It then
 * writes the value through updateSettings for a top-level field or directly for a nested one, and
 * normalises. Every refusal throws util::Error of kind Invalid through invalid().
 */
#include "core/state/settings_update.hpp"

#include "core/state/providers.hpp"
#include "core/state/run_mode.hpp"
#include "core/state/settings_limits.hpp"
#include "core/state/settings_normalise.hpp"
#include "core/util/error.hpp"

#include <chrono>
#include <cmath>
#include <sstream>

namespace quillmark::state {
namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void invalid(const std::string& message) {
  throw util::Error(util::ErrorKind::Invalid, message);
}

// "providers.openai.primaryModel.maxTokens" gives four parts. An empty path gives none, and "a.b."
// gives two, since a trailing dot adds no empty part.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream stream(path);
  for (std::string part; std::getline(stream, part, '.');) parts.push_back(part);
  return parts;
}

Json readValue(const std::string& text) {
  Json value = Json::parse(text, nullptr, false);
  // Text that is not JSON becomes a JSON string, so typing hello or the quoted "hello" stores the
  // same value.
  return value.is_discarded() ? Json(text) : value;
}

// An integer field accepts only integers, while a floating field accepts any number. A null field
// accepts null or a string; otherwise the types must match exactly. Example: maxTokens 8000
// refuses 8000.5, but topP 0.95 accepts 1.
bool sameKind(const Json& current, const Json& value) {
  if (current.is_number() && value.is_number()) {
    return !current.is_number_integer() || value.is_number_integer();
  }
  if (current.is_null()) return value.is_null() || value.is_string();
  return current.type() == value.type();
}

// 5 as "5" and 0.5 as "0.5", as the user would type them.
std::string numberText(double number) {
  // Whole numbers print without a fraction: 16000 gives "16000", while 0.1 goes through the JSON
  // dump.
  if (std::floor(number) == number) return std::to_string(static_cast<long long>(number));
  return Json(number).dump();
}

void checkRange(const std::string& path, const Json& value, const NumberRange& range) {
  const double number = value.get<double>();
  // Bounds are inclusive: with kThreadCountRange, 1 and 5 pass and 6 is refused.
  if (number < range.min || number > range.max) {
    invalid(path + " must be from " + numberText(range.min) + " to " + numberText(range.max));
  }
}

// The range of providers.{id}.primaryModel.{field} or fallbackModel.{field}, if it has one.
const NumberRange* modelRangeOf(const std::vector<std::string>& parts) {
  // Matches exactly four parts, such as providers.google.fallbackModel.temperature. The provider
  // id in the second part is not checked here.
  if (parts.size() != 4 || parts[0] != "providers") return nullptr;
  if (parts[2] != "primaryModel" && parts[2] != "fallbackModel") return nullptr;
  return modelFieldRange(parts[3]);
}

// Values a screen limits, checked here so the CLI cannot store what the app would not.
void checkLimits(const std::string& path, const std::vector<std::string>& parts, const Json& value) {
  if (path == "threadCount") checkRange(path, value, kThreadCountRange);
  if (const NumberRange* range = modelRangeOf(parts)) checkRange(path, value, *range);
  if (path == "theme" && value != "system" && value != "light" && value != "dark") {
    invalid("theme must be system, light or dark");
  }
  // sameKind has already required a string here, because the current selectedProvider is one and
  // an absent runMode reads as the string "live".
  if (path == "selectedProvider" && !isProviderId(value.get<std::string>())) {
    invalid("selectedProvider must be one of openrouter, google, openai, anthropic, local");
  }
  if (path == kRunModeField && !isRunMode(value.get<std::string>())) invalid("runMode must be live or batch");
}

// The field the path names. The run mode is absent until first chosen, and absent reads as live.
const Json& currentField(const Json& settings, const std::vector<std::string>& parts, const std::string& path) {
  static const Json absentRunMode = std::string(kLiveRunMode);
  // A static is returned so the reference stays valid. It lets runMode pass the lookup while
  // absent from the record.
  if (path == kRunModeField && !settings.contains(path)) return absentRunMode;
  const Json* current = &settings;
  for (const std::string& part : parts) {
    // The field must already exist, so no path can create new keys.
    if (!current->is_object() || !current->contains(part)) invalid("no setting named " + path);
    current = &(*current)[part];
  }
  return *current;
}

}  // namespace

Json updateSettings(const Json& settings, const Json& partial) {
  Json updated = settings;
  if (!partial.is_object()) return updated;
  // Compared with the old value, so a partial naming the same provider keeps the selection. The
  // merge below runs afterwards, so a selectedModels in the partial overrides the emptying.
  if (partial.contains("selectedProvider") && partial["selectedProvider"] != settings.value("selectedProvider", Json())) {
    updated["selectedModels"] = Json::array();
  }
  for (const auto& [field, value] : partial.items()) updated[field] = value;
  return updated;
}

Json setSettingByPath(const Json& settings, const std::string& path, const std::string& valueText) {
  const std::vector<std::string> parts = splitPath(path);
  if (parts.empty()) invalid("no setting named");
  // Only the last part is checked, so any path ending in apiKey is refused before the lookup.
  if (parts.back() == "apiKey") invalid("API keys are kept in the credential store: use 'quillmark-cli key set'");
  const Json& current = currentField(settings, parts, path);
  // An object, such as a whole model record, cannot be set from one value.
  if (current.is_object()) invalid(path + " is not a plain setting");
  const Json value = readValue(valueText);
  if (!sameKind(current, value)) invalid(path + " must be " + std::string(current.type_name()));
  checkLimits(path, parts, value);
  const auto now = std::chrono::system_clock::now();
  // A top-level field goes through updateSettings so that its rules apply.
  if (parts.size() == 1) return normaliseSettings(updateSettings(settings, Json{{parts[0], value}}), now);
  Json updated = settings;
  Json* field = &updated;
  // currentField has already proved each part exists, so operator[] only walks the record and adds
  // nothing.
  for (const std::string& part : parts) field = &(*field)[part];
  *field = value;
  // Normalising can still change the value; for example, a retired model name becomes its
  // successor.
  return normaliseSettings(updated, now);
}

}  // namespace quillmark::state
