#pragma once
// JSON files on disk: read whole, written whole with two-space indentation and atomically.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace quillmark::platform {

// A missing file is std::nullopt (no error). A file that cannot be read throws Error (Io);
// one that is not valid JSON throws Error (Format) naming the file.
std::optional<nlohmann::ordered_json> readJsonFile(const std::filesystem::path& path);

// Serialises with two-space indentation and a final line feed, then replaces the file
// atomically. Throws Error (Io) on failure, leaving the old file as it was.
void writeJsonFile(const std::filesystem::path& path, const nlohmann::ordered_json& value);

// The text writeJsonFile puts on disk, for callers that stream it elsewhere.
std::string formatJson(const nlohmann::ordered_json& value);

}  // namespace quillmark::platform
