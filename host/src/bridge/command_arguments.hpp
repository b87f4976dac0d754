#pragma once
// Reading the arguments a command may leave out: absent and null both mean "not given"; a
// value of the wrong type is refused as nlohmann::json refuses it.

#include <nlohmann/json.hpp>

#include <optional>

namespace quillmark::host {

template <typename T>
std::optional<T> optionalArg(const nlohmann::json& args, const char* name) {
  const auto found = args.find(name);
  return found == args.end() || found->is_null() ? std::nullopt : std::optional<T>(found->get<T>());
}

}  // namespace quillmark::host
