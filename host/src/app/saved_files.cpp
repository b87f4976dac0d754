#include "host/src/app/saved_files.hpp"

#include "host/src/bridge/host_services.hpp"

#include "core/platform/app_paths.hpp"
#include "core/util/error.hpp"

#include <QDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace quillmark::host {
namespace fs = std::filesystem;

fs::path freeDestination(const fs::path& folder, const std::string& name,
                         const std::function<bool(const fs::path&)>& taken) {
  fs::path candidate = folder / name;
  if (!taken(candidate)) return candidate;
  const auto dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  for (unsigned n = 2;; ++n) {
    candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    if (!taken(candidate)) return candidate;
  }
}

std::string downloadName(const std::string& proposed) {
  const std::string name = fs::path(proposed).filename().string();
  return name.empty() || name == "." || name == ".." ? "download" : name;
}

SavedFiles::SavedFiles(const HostSettings& settings, HostServices& services, QObject* parent)
    : QObject(parent), settings_(settings), services_(services) {}

void SavedFiles::watch(QWebEngineProfile& profile) {
  connect(&profile, &QWebEngineProfile::downloadRequested, this,
          [this](QWebEngineDownloadRequest* download) { onDownloadRequested(download); });
}

std::optional<fs::path> SavedFiles::folder() const {
  if (auto chosen = settings_.saveFolder()) return chosen;
  std::error_code error;
  const fs::path downloads = platform::appPaths().downloadsFolder;
  if (downloads.empty()) return std::nullopt;
  if (fs::is_directory(downloads, error)) return downloads;
  // Only the usual folder is made: a missing custom one may sit on a disk that is not mounted.
  const fs::path usual = fs::path(QDir::homePath().toStdString()) / "Downloads";
  if (downloads.lexically_normal() != usual.lexically_normal()) return std::nullopt;
  if (fs::create_directories(downloads, error) || fs::is_directory(downloads, error)) return downloads;
  return std::nullopt;
}

fs::path SavedFiles::reserve(const fs::path& folder, const std::string& name) {
  std::lock_guard lock(mutex_);
  const fs::path path = freeDestination(folder, name, [this](const fs::path& candidate) {
    std::error_code error;
    return reserved_.count(candidate) > 0 || fs::exists(fs::symlink_status(candidate, error));
  });
  reserved_.insert(path);
  return path;
}

void SavedFiles::release(const fs::path& path) {
  std::lock_guard lock(mutex_);
  reserved_.erase(path);
}

void SavedFiles::announce(const fs::path& path) {
  services_.emitEvent(std::nullopt, "qm:saved",
                      {{"name", path.filename().string()},
                       {"folder", path.parent_path().filename().string()}});
}

void SavedFiles::onDownloadRequested(QWebEngineDownloadRequest* download) {
  const std::string name = downloadName(download->downloadFileName().toStdString());
  if (const auto target = folder()) {
    const fs::path path = reserve(*target, name);
    download->setDownloadDirectory(QString::fromStdString(path.parent_path().string()));
    download->setDownloadFileName(QString::fromStdString(path.filename().string()));
  }
  connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
    if (!download->isFinished()) return;
    const fs::path path = (fs::path(download->downloadDirectory().toStdString()) /
                           download->downloadFileName().toStdString());
    release(path);
    if (download->state() == QWebEngineDownloadRequest::DownloadCompleted) announce(path);
  });
  download->accept();
}

fs::path HostServices::saveFinishedFile(const std::string&, const std::string&, const fs::path&) {
  throw util::Error(util::ErrorKind::Internal, "saving files is not available here");
}

namespace {

// A rename when the file is on the save folder's file system; otherwise a copy beside the
// destination (the kernel moves the bytes) renamed into place, so a half copy never shows.
void moveInto(const fs::path& finished, const fs::path& destination) {
  std::error_code error;
  fs::rename(finished, destination, error);
  if (!error) return;
  const fs::path partial = destination.parent_path() / ("." + destination.filename().string() + ".part");
  fs::copy_file(finished, partial, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(partial, destination, error);
  if (!error) return;
  std::error_code ignored;
  fs::remove(partial, ignored);
  throw util::Error(util::ErrorKind::Io, "Could not save " + destination.filename().string() + ": " + error.message());
}

}  // namespace

fs::path SavedFiles::save(const std::string& proposedName, const fs::path& finishedFile,
                          const AskForFolder& askForFolder) {
  auto target = folder();
  if (!target && askForFolder) target = askForFolder();
  std::error_code error;
  if (!target || !fs::is_directory(*target, error)) {
    throw util::Error(util::ErrorKind::Cancelled, "The file was not saved because no folder was chosen to save it in.");
  }
  const fs::path path = reserve(*target, downloadName(proposedName));
  try {
    moveInto(finishedFile, path);
  } catch (...) {
    release(path);
    throw;
  }
  release(path);
  announce(path);
  return path;
}

}  // namespace quillmark::host
