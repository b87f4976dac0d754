#pragma once
// Page zoom shared by every window: the stored value, its range and the three zoom actions.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace quillmark::host {

inline constexpr double kMinimumZoom = 0.5;
inline constexpr double kMaximumZoom = 2.0;
inline constexpr double kZoomStep = 0.1;
inline constexpr double kDefaultZoom = 1.0;

// The stored `pageZoom` when it is a number within range, else 1.0.
double zoomFromStored(const nlohmann::ordered_json& stored);

// The zoom after "zoom-in", "zoom-out" or "zoom-reset" from `current`, clamped to the range and
// not rounded (steps accumulate as binary floating point does). nullopt for any other action.
std::optional<double> zoomTarget(std::string_view action, double current);

}  // namespace quillmark::host
