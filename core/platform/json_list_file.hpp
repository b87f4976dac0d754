#pragma once
// A JSON file holding one list under one key, {"{key}": [entry, ...]}, that every window and
// quillmark-cli share: the Library's registry, the groups. Such a file is read whole or not at
// all. One that cannot be read is an error, never an empty list: reading it as empty and saving
// the next change would drop everything it held.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark::platform {

struct JsonListFile {
  std::filesystem::path path;
  std::string key;           // "folders"
  std::string title;         // how messages name the file: "The Library list"
  std::string entryProblem;  // the reason given for an entry that cannot be read
};

// Throws util::Error (Format) "{title} {path} could not be read ({reason}); it was left as it is."
[[noreturn]] void throwUnreadable(const JsonListFile& file, const std::string& reason);

// The entries; none for a missing file. Throws as throwUnreadable for a file that is not such a
// list, util::Error (Io) for one that cannot be read.
nlohmann::ordered_json readJsonListEntries(const JsonListFile& file);

// The entries read as T (through its from_json, which throws nlohmann::json::exception for an
// entry it cannot take: reported as `entryProblem`).
template <typename T>
std::vector<T> readJsonListFile(const JsonListFile& file) {
  std::vector<T> result;
  for (const auto& entry : readJsonListEntries(file)) {
    try {
      result.push_back(entry.template get<T>());
    } catch (const nlohmann::json::exception&) {
      throwUnreadable(file, file.entryProblem);
    }
  }
  return result;
}

// Replaces the file atomically with {"{key}": entries}, creating its folder. Throws util::Error (Io).
void writeJsonListFile(const JsonListFile& file, const nlohmann::ordered_json& entries);

}  // namespace quillmark::platform
