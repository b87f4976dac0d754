#pragma once
// Brings a stored settings record up to the current shape: defaults for what is missing, the
// five known providers only, retired model names replaced, selected models without repeats, a
// run mode other than "live" or "batch" dropped.
// Applied on every load and to every settings change that arrives from another window.

#include <nlohmann/json.hpp>

#include <chrono>

namespace quillmark::state {

// `stored` may be anything; a non-object counts as an empty record. Never throws.
nlohmann::ordered_json normaliseSettings(const nlohmann::ordered_json& stored,
                                         std::chrono::system_clock::time_point now);

}  // namespace quillmark::state
