/*
 * Reads and writes a file holding one JSON list under a key, turning every malformed shape into
 * one Format error that names the file and says it was left alone.
 */
#include "core/platform/json_list_file.hpp"

#include "core/platform/json_file.hpp"
#include "core/util/error.hpp"

#include <optional>

namespace quillmark::platform {

void throwUnreadable(const JsonListFile& file, const std::string& reason) {
  throw util::Error(util::ErrorKind::Format,
                    file.title + " " + file.path.string() + " could not be read (" + reason + "); it was left as it is.");
}

nlohmann::ordered_json readJsonListEntries(const JsonListFile& file) {
  std::optional<nlohmann::ordered_json> json;
  try {
    json = readJsonFile(file.path);
  } catch (const util::Error& error) {
    // Io and any other kind is rethrown as it is; only a parse failure is reworded as an
    // unreadable list.
    if (error.kind() != util::ErrorKind::Format) throw;
    throwUnreadable(file, "not valid JSON");
  }
  if (!json) return nlohmann::ordered_json::array();
  // A top-level array or scalar is handled like an object lacking the key, so both report the same
  // problem.
  const auto entries = json->is_object() ? json->find(file.key) : json->end();
  if (entries == json->end() || !entries->is_array()) throwUnreadable(file, "no list of " + file.key);
  return *entries;
}

void writeJsonListFile(const JsonListFile& file, const nlohmann::ordered_json& entries) {
  std::error_code ignored;
  std::filesystem::create_directories(file.path.parent_path(), ignored);
  writeJsonFile(file.path, nlohmann::ordered_json{{file.key, entries}});
}

}  // namespace quillmark::platform
