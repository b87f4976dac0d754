#pragma once
// A line of the window's Activity Log. The run writes the message and level; the id and the
// time are given when the entry reaches the store.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quillmark::processing {

struct LogEntry {
  std::string level;  // "info", "success", "warning", "error"
  std::string message;
  std::optional<std::string> fileName;
  std::string id;          // UUID, set when stored
  long long timestamp = 0;  // ms since the epoch, set when stored
};

LogEntry info(std::string message);
LogEntry success(std::string message);
LogEntry warning(std::string message);
LogEntry error(std::string message);

// Gives the entry its id and the current time.
LogEntry stamped(LogEntry entry);

// {level, message, fileName?, id, timestamp}
nlohmann::ordered_json logEntryToJson(const LogEntry& entry);

long long nowMs();

}  // namespace quillmark::processing
