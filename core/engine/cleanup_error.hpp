#pragma once
// A clean-up reply that was paid for but rejected (cut off, or looping). The cost travels with
// the error so that callers still add the money spent to their totals.

#include "core/util/error.hpp"

#include <optional>
#include <string>

namespace quillmark::engine {

class CleanupError : public util::Error {
public:
  CleanupError(const std::string& message, std::optional<double> cost)
      : util::Error(util::ErrorKind::Provider, message, "Cleanup"), cost_(cost) {}

  // US dollars; empty when the provider's price is unknown.
  std::optional<double> cost() const noexcept { return cost_; }

private:
  std::optional<double> cost_;
};

}  // namespace quillmark::engine
