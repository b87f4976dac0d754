#pragma once
// Reading and writing the JSON records of the working folder field by field: known keys are
// converted (a wrong type names the key), the keys a record does not know are kept, so a
// record written by a newer version survives a read-modify-write by this one.

#include "core/util/error.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <type_traits>

namespace quillmark::storage {

using Json = nlohmann::ordered_json;

// Reads known keys of one JSON object and gathers the rest into `extra`.
class FieldReader {
public:
  explicit FieldReader(const Json& json) : json_(json) {
    if (!json.is_object()) throw util::Error(util::ErrorKind::Format, "A record is not a JSON object");
  }

  template <typename T>
  void read(const char* key, T& field) {
    known_.insert(key);
    const auto found = json_.find(key);
    if (found == json_.end() || found->is_null()) return;
    convert(key, *found, field);
  }

  template <typename T>
  void read(const char* key, std::optional<T>& field) {
    known_.insert(key);
    const auto found = json_.find(key);
    if (found == json_.end() || found->is_null()) return;
    T value{};
    convert(key, *found, value);
    field = std::move(value);
  }

  Json rest() const {
    Json extra = Json::object();
    for (const auto& [key, value] : json_.items()) {
      if (!known_.contains(key)) extra[key] = value;
    }
    return extra;
  }

private:
  template <typename T>
  static void convert(const char* key, const Json& value, T& field) {
    if constexpr (std::is_same_v<T, Json>) {
      field = value;
    } else {
      try {
        value.get_to(field);
      } catch (const nlohmann::json::exception&) {
        throw util::Error(util::ErrorKind::Format, std::string("The field ") + key + " has the wrong type");
      }
    }
  }

  const Json& json_;
  std::set<std::string> known_;
};

template <typename T>
void putOptional(Json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}

inline void putExtra(Json& json, const Json& extra) {
  for (const auto& [key, value] : extra.items()) {
    if (!json.contains(key)) json[key] = value;
  }
}


}  // namespace quillmark::storage
