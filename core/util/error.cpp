/*
 * Gives each error kind its lower-case name and formats an error for the bridge as text or as
 * JSON. The name part appears only when the error has a non-empty name.
 */
#include "core/util/error.hpp"

namespace quillmark::util {

const char* errorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Io: return "io";
    case ErrorKind::Format: return "format";
    case ErrorKind::Provider: return "provider";
    case ErrorKind::Cancelled: return "cancelled";
    case ErrorKind::Invalid: return "invalid";
    case ErrorKind::Internal: return "internal";
  }
  // Reached only for a value outside the listed enumerators, which is then reported as "internal".
  return "internal";
}

Error::Error(ErrorKind kind, const std::string& message, std::string name)
    : std::runtime_error(message), kind_(kind), name_(std::move(name)) {}

std::string Error::bridgeText() const {
  // Unnamed errors send their message alone, with no "Error: " prefix.
  if (name_.empty()) return what();
  return name_ + "Error: " + what();
}

nlohmann::json Error::toJson() const {
  nlohmann::json out = {{"kind", errorKindName(kind_)}, {"message", what()}};
  if (!name_.empty()) out["name"] = name_;
  return out;
}

}  // namespace quillmark::util
