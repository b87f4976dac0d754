/*
 * Maps a stored zoom and the zoom actions to zooms within 0.5 to 2.0.
 */
#include "host/src/app/zoom.hpp"

#include <algorithm>

namespace quillmark::host {

double zoomFromStored(const nlohmann::ordered_json& stored) {
  if (!stored.is_number()) return kDefaultZoom;
  const double zoom = stored.get<double>();
  // Out-of-range stored values fall back to 1.0 rather than being clamped.
  return zoom >= kMinimumZoom && zoom <= kMaximumZoom ? zoom : kDefaultZoom;
}

std::optional<double> zoomTarget(std::string_view action, double current) {
  double target = 0;
  if (action == "zoom-in") {
    target = current + kZoomStep;
  } else if (action == "zoom-out") {
    target = current - kZoomStep;
  } else if (action == "zoom-reset") {
    target = kDefaultZoom;
  } else {
    return std::nullopt;
  }
  // Example: zoom-in from 1.95 gives 2.05, clamped to 2.0.
  return std::clamp(target, kMinimumZoom, kMaximumZoom);
}

}  // namespace quillmark::host
