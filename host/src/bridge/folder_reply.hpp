#pragma once
// How folder commands answer: the remembered folders live in the shared app database, and the
// page gets a folder as {path, name}, or null when there is none.

#include "core/platform/app_database.hpp"
#include "core/storage/handle_store.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

namespace quillmark::host {

inline storage::HandleStore rememberedFolders() {
  return storage::HandleStore(platform::AppDatabase::shared());
}

inline nlohmann::json folderReply(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return nlohmann::json();
  return nlohmann::json{{"path", folder->string()}, {"name", folder->filename().string()}};
}

}  // namespace quillmark::host
