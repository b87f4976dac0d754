/*
 * Text helpers shared by the export formats: provider names as users know them, the stopped-early
 * note placed before a page's text, timestamps reformatted or passed through unchanged when they
 * do not parse, and a page's versions looked up with an empty list as the fallback.
 */
#include "core/results/export_text.hpp"

#include "core/results/local_time.hpp"
#include "core/storage/iso_time.hpp"

#include <array>

namespace quillmark::results {
namespace {

std::string withNote(const std::optional<std::string>& stoppedEarly, const std::string& text) {
  // Whether the note is added depends only on stoppedEarly being present; its contents are never
  // read, so even an empty string adds the note.
  if (!stoppedEarly) return text;
  return std::string(kStoppedEarlyNote) + "\n\n" + text;
}

}  // namespace

std::string providerDisplayName(const std::string& provider) {
  if (provider.empty()) return "unknown";
  if (provider == "openrouter") return "OpenRouter";
  if (provider == "google") return "Google Gemini";
  if (provider == "openai") return "OpenAI";
  if (provider == "anthropic") return "Anthropic";
  return provider;
}

std::string exportedText(const storage::TranscriptionRecord& record) {
  return withNote(record.stoppedEarly, record.transcription);
}

std::string exportedText(const storage::VersionRecord& version) {
  return withNote(version.stoppedEarly, version.transcription);
}

std::string isoTimestamp(const std::string& timestamp) {
  const auto time = storage::parseIsoTime(timestamp);
  // A timestamp that parses is rewritten by formatIsoTime; text that does not parse is returned as
  // it is.
  return time ? storage::formatIsoTime(*time) : timestamp;
}

std::string longUsDate(const std::string& timestamp) {
  static constexpr std::array<const char*, 12> kMonths = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  const auto time = storage::parseIsoTime(timestamp);
  if (!time) return timestamp;
  const LocalTime local = localTimeOf(*time);
  // month runs from 1 to 12 and indexes kMonths from 0, and the day is not zero-padded: month 3,
  // day 7 gives "March 7, " followed by the year.
  return std::string(kMonths[static_cast<size_t>(local.month - 1)]) + " " + std::to_string(local.day) + ", " +
         std::to_string(local.year);
}

const std::vector<storage::VersionRecord>& versionsOf(const VersionsMap* versions, const std::string& pageId) {
  // A static empty list, so the returned reference stays valid after the call whether the map is
  // null or simply has no entry for the page.
  static const std::vector<storage::VersionRecord> kNone;
  if (!versions) return kNone;
  const auto found = versions->find(pageId);
  return found == versions->end() ? kNone : found->second;
}

}  // namespace quillmark::results
