#pragma once
// Outdated model names and the models that take their place from a given day on. Settings
// apply this on every load, so an old default is replaced on the first start after its date.

#include <chrono>
#include <string>

namespace quillmark::state {

// The successor when `name` is retired for `provider` and its date (00:00 UTC) has come,
// else `name` unchanged.
std::string currentModelName(const std::string& provider, const std::string& name,
                             std::chrono::system_clock::time_point now);

// Whether `name` is retired for `provider` at `now` (the pickers leave such names out).
bool isRetiredModel(const std::string& provider, const std::string& name,
                    std::chrono::system_clock::time_point now);

}  // namespace quillmark::state
