#pragma once
// Lenient reading of provider replies: a missing or mistyped field reads as absent, never as
// an exception, because a reply without the expected parts means empty text, not a failure.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quillmark::engine {

// The member `key` of an object, or nullptr.
const nlohmann::json* member(const nlohmann::json* object, const char* key);
// The first element of an array, or nullptr.
const nlohmann::json* firstElement(const nlohmann::json* array);

std::optional<std::string> stringMember(const nlohmann::json* object, const char* key);
std::optional<double> numberMember(const nlohmann::json* object, const char* key);
// A token count: the number, or 0 when absent.
long long countMember(const nlohmann::json* object, const char* key);

}  // namespace quillmark::engine
