/*
 * Formats time points as UTC ISO 8601 strings with milliseconds and parses such strings back. The
 * parser accepts an optional fraction and a zone, and shifts any offset back to UTC.
 */
#include "core/storage/iso_time.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace quillmark::storage {
namespace {

using namespace std::chrono;

// Parses "[+-]HH:MM" or "Z" at `text[position]`; the offset is east of UTC.
std::optional<minutes> parseZone(const std::string& text, size_t position) {
  // Nothing after the seconds or the fraction means UTC.
  if (position >= text.size()) return minutes{0};
  if (text[position] == 'Z' && position + 1 == text.size()) return minutes{0};
  int hours = 0;
  int mins = 0;
  char sign = 0;
  int consumed = 0;
  const char* zone = text.c_str() + position;
  // %n records how many characters were read, so the zone must fill the rest of the text. For
  // example, "+05:30" gives 330 minutes.
  if (std::sscanf(zone, "%c%2d:%2d%n", &sign, &hours, &mins, &consumed) != 3) return std::nullopt;
  if ((sign != '+' && sign != '-') || position + consumed != text.size()) return std::nullopt;
  const minutes offset = hours * 60min + minutes{mins};
  // For example, "-02:00" gives -120 minutes.
  return sign == '+' ? offset : -offset;
}

}  // namespace

std::string formatIsoTime(Clock::time_point time) {
  const auto milliseconds = floor<std::chrono::milliseconds>(time);
  // Splits the time into the day and the time within that day, both whole milliseconds.
  const auto day = floor<days>(milliseconds);
  const year_month_day date{day};
  const hh_mm_ss clock{milliseconds - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02lldZ", int(date.year()),
                unsigned(date.month()), unsigned(date.day()), long(clock.hours().count()),
                long(clock.minutes().count()), static_cast<long long>(clock.seconds().count()));
  std::string result = text;
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03lld", static_cast<long long>(clock.subseconds().count()));
  // Puts the fraction before the trailing 'Z', so "…T09:30:00Z" becomes "…T09:30:00.000Z".
  result.insert(result.size() - 1, fraction);
  return result;
}

std::string nowIso() { return formatIsoTime(Clock::now()); }

std::optional<Clock::time_point> parseIsoTime(const std::string& text) {
  int y = 0;
  unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6) {
    return std::nullopt;
  }
  const year_month_day date{year{y}, month{mo}, day{d}};
  // Seconds up to 60 are allowed for a leap second. date.ok() rejects days such as February 30.
  if (!date.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
  size_t position = static_cast<size_t>(consumed);
  milliseconds fraction{0};
  if (position < text.size() && text[position] == '.') {
    size_t end = position + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // The digits are padded or cut to three, so ".5" becomes 500 ms and ".12345" becomes 123 ms.
    const std::string digits = (text.substr(position + 1, end - position - 1) + "000").substr(0, 3);
    fraction = milliseconds{std::atoi(digits.c_str())};
    position = end;
  }
  const auto offset = parseZone(text, position);
  if (!offset) return std::nullopt;
  // The offset is subtracted, so "10:00:00+02:00" becomes 08:00:00 UTC.
  return sys_days{date} + hours{h} + minutes{mi} + seconds{s} + fraction - *offset;
}

}  // namespace quillmark::storage
