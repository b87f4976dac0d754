/*
 * Keeps the host settings as one ordered JSON object, loaded at construction and read and changed
 * under mutex_. After each change it is written back to file_ through writeLocked. The getters
 * check the stored values and fall back to defaults for any of the wrong type or value. The
 * ordered JSON keeps key order when unknown keys are written back.
 */
#include "host/src/app/host_settings.hpp"

#include "host/src/app/zoom.hpp"

#include "core/platform/json_file.hpp"

namespace quillmark::host {
namespace {

constexpr const char* kSaveFolderKey = "saveFolder";
constexpr const char* kZoomKey = "pageZoom";
constexpr const char* kThemeKey = "theme";

nlohmann::ordered_json readOrEmpty(const std::filesystem::path& file) {
  try {
    auto document = platform::readJsonFile(file);
    // A file that parses to something other than an object, such as an array, is treated like a
    // missing one.
    if (document && document->is_object()) return *document;
  } catch (const std::exception&) {
    // Unreadable or broken: the defaults, and the next change replaces the file.
  }
  return nlohmann::ordered_json::object();
}

}  // namespace

bool isKnownTheme(const std::string& theme) {
  return theme == "system" || theme == "light" || theme == "dark";
}

HostSettings::HostSettings(std::filesystem::path file)
    : file_(std::move(file)), document_(readOrEmpty(file_)) {}

std::optional<std::filesystem::path> HostSettings::saveFolder() const {
  const std::lock_guard lock(mutex_);
  const auto stored = document_.find(kSaveFolderKey);
  if (stored == document_.end() || !stored->is_string()) return std::nullopt;
  const std::filesystem::path folder = stored->get<std::string>();
  std::error_code error;
  // The error_code overload turns an inaccessible path into false instead of an exception, so it
  // yields nullopt, as an empty stored string does.
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return std::nullopt;
  return folder;
}

double HostSettings::zoom() const {
  const std::lock_guard lock(mutex_);
  return zoomFromStored(document_.value(kZoomKey, nlohmann::ordered_json()));
}

std::string HostSettings::theme() const {
  const std::lock_guard lock(mutex_);
  const auto stored = document_.find(kThemeKey);
  if (stored == document_.end() || !stored->is_string()) return "system";
  const std::string theme = stored->get<std::string>();
  return isKnownTheme(theme) ? theme : "system";
}

void HostSettings::setSaveFolder(const std::filesystem::path& folder) {
  const std::lock_guard lock(mutex_);
  document_[kSaveFolderKey] = folder.string();
  writeLocked();
}

void HostSettings::clearSaveFolder() {
  const std::lock_guard lock(mutex_);
  document_.erase(kSaveFolderKey);
  writeLocked();
}

std::optional<double> HostSettings::applyZoomAction(const std::string& action) {
  const std::lock_guard lock(mutex_);
  // The zoom is read and written under one hold of the lock, so when two windows act at once, each
  // action applies to the result of the other.
  const double current = zoomFromStored(document_.value(kZoomKey, nlohmann::ordered_json()));
  const auto target = zoomTarget(action, current);
  if (!target) return std::nullopt;
  document_[kZoomKey] = *target;
  writeLocked();
  // Returns the stored value passed back through zoomFromStored, so the caller gets the same
  // number a later zoom() would give.
  return zoomFromStored(document_[kZoomKey]);
}

bool HostSettings::rememberTheme(const std::string& theme) {
  // Checked before taking the lock, since an unknown theme changes nothing.
  if (!isKnownTheme(theme)) return false;
  const std::lock_guard lock(mutex_);
  document_[kThemeKey] = theme;
  writeLocked();
  return true;
}

void HostSettings::writeLocked() {
  try {
    // The config folder may not exist yet on first run; creating it first lets the write succeed.
    std::filesystem::create_directories(file_.parent_path());
    platform::writeJsonFile(file_, document_);
  } catch (const std::exception&) {
    // Not reported, as a missing file is not: the host keeps working from memory.
  }
}

}  // namespace quillmark::host
