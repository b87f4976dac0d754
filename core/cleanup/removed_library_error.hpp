#pragma once
// A library removed together with its clean-ups refuses new ones until it is added again: a
// clean-up made meanwhile would bring back pages the user chose to delete. Callers stop a
// whole run on this error rather than failing page after page.

#include "core/engine/cleanup_error.hpp"

#include <optional>

namespace quillmark::cleanup {

inline constexpr const char* kRemovedLibraryMessage =
    "This library was removed with its cleanups. Add it again before starting a cleanup.";
// What the user is told when a finished clean-up cannot be stored for that reason.
inline constexpr const char* kSaveRefusedMessage =
    "This library was removed with its cleanups. Add it again to save this page.";

class RemovedLibraryError : public engine::CleanupError {
public:
  // `cost`: what the requests already made for the page cost. `message`: kRemovedLibraryMessage
  // before a request, kSaveRefusedMessage for an answer that came back but cannot be stored.
  explicit RemovedLibraryError(std::optional<double> cost = std::nullopt, const char* message = kRemovedLibraryMessage)
      : engine::CleanupError(message, cost) {}
};

}  // namespace quillmark::cleanup
