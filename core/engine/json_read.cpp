/*
 * Null-tolerant accessors over nlohmann::json. Each takes a pointer, so calls can be chained, as
 * in member(firstElement(member(...))), and any missing or mistyped step gives nullptr, nullopt or
 * 0 instead of throwing.
 */
#include "core/engine/json_read.hpp"

namespace quillmark::engine {

const nlohmann::json* member(const nlohmann::json* object, const char* key) {
  if (!object || !object->is_object()) return nullptr;
  const auto found = object->find(key);
  // The pointer refers into `object`, so it stays valid only while that JSON value lives
  // unchanged.
  return found == object->end() ? nullptr : &*found;
}

const nlohmann::json* firstElement(const nlohmann::json* array) {
  if (!array || !array->is_array() || array->empty()) return nullptr;
  return &array->front();
}

std::optional<std::string> stringMember(const nlohmann::json* object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<double> numberMember(const nlohmann::json* object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

long long countMember(const nlohmann::json* object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (!value || !value->is_number()) return 0;
  // nlohmann's get<long long> truncates a floating-point count, so 12.9 reads as 12.
  return value->get<long long>();
}

}  // namespace quillmark::engine
