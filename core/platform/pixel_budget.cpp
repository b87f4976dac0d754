/*
 * Builds the error raised when an image's declared size passes the pixel budget, quoting its own
 * width and height and the budget in whole millions.
 */
#include "core/platform/pixel_budget.hpp"

#include <string>

namespace quillmark::platform {

namespace {
constexpr double kPixelsPerMillion = 1'000'000;
}  // namespace

util::Error overPixelBudget(long long width, long long height) {
  return util::Error(util::ErrorKind::Invalid,
                     "The image is " + std::to_string(width) + " \u00D7 " + std::to_string(height) +
                         " pixels, more than the " +
                         std::to_string(static_cast<int>(kImagePixelBudget / kPixelsPerMillion)) +
                         " million pixels a page may have: scale it down and add it again");
}

}  // namespace quillmark::platform
