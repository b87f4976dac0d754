/*
 * Converts a stored model settings record into ModelSettings field by field. Each helper returns
 * its default when the key is missing or has the wrong type, so a non-object record or a bad field
 * never throws.
 */
#include "core/engine/model_settings.hpp"

namespace quillmark::engine {
namespace {

template <typename T>
std::optional<T> numberField(const nlohmann::ordered_json& record, const char* key) {
  // get<T> converts any JSON number, so a maxTokens of 1.5 reads as 1 and an integer temperature
  // reads as a double.
  const auto found = record.find(key);
  if (found == record.end() || !found->is_number()) return std::nullopt;
  return found->get<T>();
}

bool flagField(const nlohmann::ordered_json& record, const char* key) {
  const auto found = record.find(key);
  // Only an explicit false switches a field off.
  return !(found != record.end() && found->is_boolean() && !found->get<bool>());
}

std::string textField(const nlohmann::ordered_json& record, const char* key) {
  const auto found = record.find(key);
  return found != record.end() && found->is_string() ? found->get<std::string>() : "";
}

nlohmann::ordered_json customParametersField(const nlohmann::ordered_json& record) {
  nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
  const auto found = record.find("customParameters");
  if (found == record.end() || !found->is_object()) return parameters;
  for (const auto& [key, value] : found->items()) {
    // Arrays, objects and null are dropped. Scalars keep their original keys, and ordered_json
    // keeps their order.
    if (value.is_string() || value.is_number() || value.is_boolean()) {
      parameters[key] = nlohmann::ordered_json(value);
    }
  }
  return parameters;
}

}  // namespace

ModelSettings modelSettingsFromJson(const nlohmann::ordered_json& record) {
  ModelSettings settings;
  if (!record.is_object()) return settings;
  settings.model = textField(record, "model");
  settings.prompt = textField(record, "prompt");
  settings.temperature = numberField<double>(record, "temperature");
  settings.temperatureEnabled = flagField(record, "temperatureEnabled");
  settings.maxTokens = numberField<long long>(record, "maxTokens");
  settings.maxTokensEnabled = flagField(record, "maxTokensEnabled");
  settings.topP = numberField<double>(record, "topP");
  settings.customParameters = customParametersField(record);
  return settings;
}

}  // namespace quillmark::engine
