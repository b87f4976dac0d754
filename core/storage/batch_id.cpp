/*
 * Builds batch ids and default display names from one time point through ICU. The id uses fixed
 * Gregorian fields in a printf pattern plus a random base-36 tail. The name uses the default
 * locale's own date and time patterns. Every ICU status goes to checkIcu, which turns a failure
 * into util::Error (Internal) naming the step.
 */
#include "core/storage/batch_id.hpp"

#include "core/util/error.hpp"

#include <unicode/gregocal.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <cstdio>
#include <memory>
#include <random>

namespace quillmark::storage {
namespace {

constexpr int kRandomSuffixLength = 6;
constexpr const char* kBase36 = "0123456789abcdefghijklmnopqrstuvwxyz";

// ICU's UDate is milliseconds since the epoch as a double, so the duration is cut to whole
// milliseconds first.
UDate toUDate(std::chrono::system_clock::time_point time) {
  return static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

void checkIcu(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) {
    throw util::Error(util::ErrorKind::Internal, std::string(what) + ": " + u_errorName(status));
  }
}

std::string randomSuffix() {
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, 35);
  std::string suffix;
  // Each of the six characters takes one of 36 values, giving 36^6 = 2,176,782,336 possible tails
  // within one second.
  for (int i = 0; i < kRandomSuffixLength; ++i) suffix += kBase36[digit(source)];
  return suffix;
}

// Formats with the locale's own pattern for the given skeleton ("yMd", "jms").
std::string formatLocal(UDate date, const char* skeleton) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::getDefault();
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  checkIcu(status, "Date patterns");
  // getBestPattern maps the skeleton to the locale's field order and separators; "j" picks the
  // locale's preferred 12- or 24-hour clock.
  const icu::UnicodeString pattern = generator->getBestPattern(skeleton, status);
  checkIcu(status, "Date pattern");
  icu::SimpleDateFormat format(pattern, locale, status);
  checkIcu(status, "Date format");
  icu::UnicodeString text;
  format.format(date, text);
  std::string result;
  return text.toUTF8String(result);
}

}  // namespace

std::string makeBatchId(std::chrono::system_clock::time_point now) {
  UErrorCode status = U_ZERO_ERROR;
  // Gregorian whatever the locale's own calendar, so ids sort by date everywhere.
  icu::GregorianCalendar calendar(status);
  checkIcu(status, "Calendar");
  calendar.setTime(toUDate(now), status);
  // An ICU call given a status that has already failed returns without work, so all field reads
  // share one status, checked once after snprintf.
  const auto field = [&](UCalendarDateFields which) { return calendar.get(which, status); };
  char text[40];
  // UCAL_MONTH counts from 0, so January's 0 is printed as "01".
  std::snprintf(text, sizeof text, "batch-%04d-%02d-%02d-%02d%02d%02d-", field(UCAL_YEAR),
                field(UCAL_MONTH) + 1, field(UCAL_DATE), field(UCAL_HOUR_OF_DAY), field(UCAL_MINUTE),
                field(UCAL_SECOND));
  checkIcu(status, "Calendar fields");
  return text + randomSuffix();
}

std::string defaultBatchName(std::chrono::system_clock::time_point now) {
  const UDate date = toUDate(now);
  return "Batch " + formatLocal(date, "yMd") + " " + formatLocal(date, "jms");
}

}  // namespace quillmark::storage
