/*
 * Formats the versions dialog's labels from plain values: a cost in dollars, the age of an ISO
 * timestamp measured against a given `now`, and the badge count. The functions are independent and
 * keep no state.
 */
#include "core/review/version_labels.hpp"

#include "core/results/local_time.hpp"
#include "core/storage/iso_time.hpp"

#include <array>
#include <cstdio>

namespace quillmark::review {
namespace {

constexpr double kSmallestShownCost = 0.0001;
constexpr std::array<const char*, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string countAgo(long long n, const char* unit) {
  // The plural is a bare "s": 1 gives "1 minute ago", 5 gives "5 minutes ago".
  return std::to_string(n) + " " + unit + (n == 1 ? "" : "s") + " ago";
}

}  // namespace

std::string costLabel(std::optional<double> cost) {
  if (!cost) return "-";
  if (*cost == 0) return "Free";
  // Costs above zero but under the four-decimal step would print as $0.0000, so they get this
  // marker instead.
  if (*cost < kSmallestShownCost) return "<$0.0001";
  char text[48];
  std::snprintf(text, sizeof text, "$%.4f", *cost);
  return text;
}

std::string relativeTime(const std::string& isoTimestamp, std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto time = storage::parseIsoTime(isoTimestamp);
  if (!time) return "-";
  // Whole minutes, rounded toward zero; a timestamp in the future gives a negative count and so
  // reads "just now".
  const long long minutes = duration_cast<std::chrono::minutes>(now - *time).count();
  if (minutes < 1) return "just now";
  if (minutes < 60) return countAgo(minutes, "minute");
  // 90 minutes gives "1 hour ago"; 3000 minutes gives "2 days ago".
  if (minutes < 60 * 24) return countAgo(minutes / 60, "hour");
  if (minutes < 60 * 24 * 7) return countAgo(minutes / (60 * 24), "day");
  const results::LocalTime local = results::localTimeOf(*time);
  return std::string(kShortMonths[static_cast<std::size_t>(local.month - 1)]) + " " + std::to_string(local.day) +
         ", " + std::to_string(local.year);
}

std::optional<int> versionsBadge(std::size_t versionCount) {
  if (versionCount == 0) return std::nullopt;
  // Three versions give 4, since the primary is counted too.
  return static_cast<int>(versionCount) + 1;
}

}  // namespace quillmark::review
