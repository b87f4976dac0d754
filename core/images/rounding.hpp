#pragma once
// The product's "round" is round-half-up: 2.5 -> 3 and -2.5 -> -2. std::round rounds halves
// away from zero, which differs for negative values (brightness, straightening angles), so
// every formula of this module rounds through these helpers.

#include <cmath>
#include <cstdint>

namespace quillmark::images {

inline double roundHalfUp(double value) { return std::floor(value + 0.5); }

inline int roundHalfUpToInt(double value) { return static_cast<int>(std::floor(value + 0.5)); }

// A channel value as a canvas stores it: rounded, then clamped to 0..255.
inline std::uint8_t toChannel(double value) {
  const double rounded = roundHalfUp(value);
  if (rounded <= 0) return 0;
  if (rounded >= 255) return 255;
  return static_cast<std::uint8_t>(rounded);
}

}  // namespace quillmark::images
