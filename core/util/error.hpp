#pragma once
// The one exception base of the core. Callers branch on `kind`, never on message text; the
// message is the text the user sees. `name` is the product's error name ("Data",
// "NotSupported", "Operation", ...) when the failure has one; the bridge sends such errors to
// the page as "{name}Error: {message}".

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace quillmark::util {

enum class ErrorKind { Io, Format, Provider, Cancelled, Invalid, Internal };

const char* errorKindName(ErrorKind kind);

class Error : public std::runtime_error {
public:
  Error(ErrorKind kind, const std::string& message, std::string name = {});

  ErrorKind kind() const noexcept { return kind_; }
  const std::string& name() const noexcept { return name_; }

  // "{name}Error: {message}" when the error has a name, else the message alone.
  std::string bridgeText() const;
  // {"kind": ..., "name": ..., "message": ...}; name only when set.
  nlohmann::json toJson() const;

private:
  ErrorKind kind_;
  std::string name_;
};

// Thrown when an operation notices its stop token has fired.
class CancelledError : public Error {
public:
  explicit CancelledError(const std::string& message = "Cancelled")
      : Error(ErrorKind::Cancelled, message) {}
};

}  // namespace quillmark::util
