/*
 * Reads and writes whole JSON documents, keeping key order: reading loads the file into memory and
 * parses it, mapping each failure to an Error kind, and writing formats the value and hands the
 * text to the atomic file writer.
 */
#include "core/platform/json_file.hpp"

#include "core/platform/atomic_file.hpp"
#include "core/util/error.hpp"

#include <fstream>
#include <sstream>

namespace quillmark::platform {

constexpr int kJsonIndent = 2;

std::optional<nlohmann::ordered_json> readJsonFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code keeps a failing existence check from throwing, so a path that cannot be checked
  // counts as missing.
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw util::Error(util::ErrorKind::Io, "Could not read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw util::Error(util::ErrorKind::Io, "Could not read " + path.string());
  try {
    // A parse error becomes Format naming the file, so callers can tell bad content from an
    // unreadable file.
    return nlohmann::ordered_json::parse(text.str());
  } catch (const nlohmann::json::parse_error&) {
    throw util::Error(util::ErrorKind::Format, path.string() + " is not valid JSON");
  }
}

std::string formatJson(const nlohmann::ordered_json& value) {
  // Invalid UTF-8 in a string is replaced rather than failing a save of the user's work.
  return value.dump(kJsonIndent, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void writeJsonFile(const std::filesystem::path& path, const nlohmann::ordered_json& value) {
  platform::writeFileAtomic(path, formatJson(value));
}

}  // namespace quillmark::platform
