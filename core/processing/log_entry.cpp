/*
 * Builds log entries by level, stamps them with an id and wall-clock time, and writes them as JSON
 * with their keys in a fixed order.
 */
#include "core/processing/log_entry.hpp"

#include "core/util/uuid.hpp"

#include <chrono>
#include <utility>

namespace quillmark::processing {
namespace {

// Entries start with no file name, an empty id and timestamp 0, which are the markers stamped
// looks for.
LogEntry entry(const char* level, std::string message) { return {level, std::move(message), {}, {}, 0}; }

}  // namespace

LogEntry info(std::string message) { return entry("info", std::move(message)); }
LogEntry success(std::string message) { return entry("success", std::move(message)); }
LogEntry warning(std::string message) { return entry("warning", std::move(message)); }
LogEntry error(std::string message) { return entry("error", std::move(message)); }

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

LogEntry stamped(LogEntry entry) {
  // Only missing values are filled in, so stamping an entry twice keeps its first id and time.
  if (entry.id.empty()) entry.id = util::randomUuid();
  if (entry.timestamp == 0) entry.timestamp = nowMs();
  return entry;
}

nlohmann::ordered_json logEntryToJson(const LogEntry& entry) {
  nlohmann::ordered_json json = {{"level", entry.level}, {"message", entry.message}};
  if (entry.fileName) json["fileName"] = *entry.fileName;
  json["id"] = entry.id;
  json["timestamp"] = entry.timestamp;
  return json;
}

}  // namespace quillmark::processing
