#pragma once
// Reading and writing the JSON records of the working folder field by field: known keys are
// converted (a wrong type names the key), the keys a record does not know are kept, so a
// record written by a newer version survives a read-modify-write by this one.

#include "core/util/error.hpp"

#include <nlohmann/json.hpp>

#include <concepts>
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

// Writes each field under its key: a required one always, an optional one only when present,
// a flag only when set (a missing flag reads as unset).
class FieldWriter {
public:
  explicit FieldWriter(Json& json) : json_(json) {}

  template <typename T>
  void operator()(const char* key, const T& field) {
    json_[key] = field;
  }

  template <typename T>
  void operator()(const char* key, const std::optional<T>& field) {
    if (field) json_[key] = *field;
  }

  void operator()(const char* key, bool flag) {
    if (flag) json_[key] = true;
  }

private:
  Json& json_;
};

inline void putExtra(Json& json, const Json& extra) {
  for (const auto& [key, value] : extra.items()) {
    if (!json.contains(key)) json[key] = value;
  }
}

// Lets one field list, `eachField(record, field)` beside each record type, serve writing
// (a const record) and reading alike.
template <typename Record, typename Wanted>
concept RecordOf = std::same_as<std::remove_const_t<Record>, Wanted>;

// The known fields in the order `eachField` lists them.
template <typename Record>
void writeFields(Json& json, const Record& record) {
  json = Json::object();
  eachField(record, FieldWriter(json));
}

// The known fields, then the keys this version does not know, so a newer version's keys survive.
template <typename Record>
void writeRecord(Json& json, const Record& record) {
  writeFields(json, record);
  putExtra(json, record.extra);
}

template <typename Record>
void readRecord(const Json& json, Record& record) {
  FieldReader reader(json);
  eachField(record, [&reader](const char* key, auto& field) { reader.read(key, field); });
  record.extra = reader.rest();
}

}  // namespace quillmark::storage
