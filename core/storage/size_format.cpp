/*
 * Turns a byte count into a short size label with one of four units.
 */
#include "core/storage/size_format.hpp"

#include <cmath>
#include <cstdio>

namespace quillmark::storage {

std::string formatStorageSize(std::uintmax_t bytes) {
  static constexpr const char* kUnits[] = {"B", "KB", "MB", "GB"};
  constexpr double kStep = 1024.0;
  constexpr int kLastUnit = 3;
  if (bytes == 0) return "0 B";
  int unit = 0;
  double value = static_cast<double>(bytes);
  // Divides by 1024 until below 1024 or at GB: 1536 becomes 1.5 KB, and 2 TiB stays 2048 GB.
  while (unit < kLastUnit && value >= kStep) {
    value /= kStep;
    ++unit;
  }
  // Rounding follows the unit choice, so 1023.96 KB prints as "1024 KB".
  const double rounded = std::round(value * 10.0) / 10.0;
  char text[32];
  if (rounded == std::floor(rounded)) {
    std::snprintf(text, sizeof text, "%.0f %s", rounded, kUnits[unit]);
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", rounded, kUnits[unit]);
  }
  return text;
}

}  // namespace quillmark::storage
