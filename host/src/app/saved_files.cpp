/*
 * Puts page downloads and handed-over finished files into the save folder under free names. A page
 * download gets a path reserved in reserved_ under the mutex, is pointed at it, and releases it
 * when it finishes; qm:saved is announced only for a completed download. save picks a name clear
 * of reservations, then moves the file with moveToFreeName and announces it. folder() decides the
 * target for both.
 */
#include "host/src/app/saved_files.hpp"

#include "host/src/bridge/host_services.hpp"

#include "core/platform/app_paths.hpp"
#include "core/platform/free_file_name.hpp"
#include "core/util/error.hpp"

#include <QDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace quillmark::host {
namespace fs = std::filesystem;

// Only the last component is kept: "../a/report.pdf" gives "report.pdf", while "" or "dir/" gives
// "download".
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
  // There is no fallback when the platform reports no Downloads folder.
  if (downloads.empty()) return std::nullopt;
  if (fs::is_directory(downloads, error)) return downloads;
  // Only the usual folder is made: a missing custom one may sit on a disk that is not mounted.
  const fs::path usual = fs::path(QDir::homePath().toStdString()) / "Downloads";
  if (downloads.lexically_normal() != usual.lexically_normal()) return std::nullopt;
  // create_directories returns false when the folder already exists, so the is_directory check
  // also covers a folder made in the meantime.
  if (fs::create_directories(downloads, error) || fs::is_directory(downloads, error)) return downloads;
  return std::nullopt;
}

fs::path SavedFiles::reserve(const fs::path& folder, const std::string& name) {
  std::lock_guard lock(mutex_);
  const fs::path path = platform::freeFileName(folder, name, [this](const fs::path& candidate) {
    std::error_code error;
    // symlink_status does not follow links, so even a dangling link counts as taken. Names held by
    // downloads in progress count as taken too.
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
    // The directory and name are set separately; the finished handler rebuilds the same path from
    // them to release it.
    download->setDownloadDirectory(QString::fromStdString(path.parent_path().string()));
    download->setDownloadFileName(QString::fromStdString(path.filename().string()));
  }
  // The signal can fire before the download is done. Failed or cancelled downloads also release
  // their path, but only completed ones are announced.
  connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
    if (!download->isFinished()) return;
    const fs::path path = (fs::path(download->downloadDirectory().toStdString()) /
                           download->downloadFileName().toStdString());
    // When folder() found nothing, no path was reserved, and erasing it changes nothing.
    release(path);
    if (download->state() == QWebEngineDownloadRequest::DownloadCompleted) announce(path);
  });
  // Accepted only after retargeting, so the download starts at the reserved path.
  download->accept();
}

// This definition always throws util::Error Internal.
fs::path HostServices::saveFinishedFile(const std::string&, const std::string&, const fs::path&) {
  throw util::Error(util::ErrorKind::Internal, "saving files is not available here");
}

fs::path SavedFiles::save(const std::string& proposedName, const fs::path& finishedFile,
                          const AskForFolder& askForFolder) {
  auto target = folder();
  if (!target && askForFolder) target = askForFolder();
  std::error_code error;
  // This also rejects a stored folder that no longer exists, or a chosen path that is not a
  // directory.
  if (!target || !fs::is_directory(*target, error)) {
    throw util::Error(util::ErrorKind::Cancelled, "The file was not saved because no folder was chosen to save it in.");
  }
  std::string name = downloadName(proposedName);
  {
    // Downloads in progress hold their names in `reserved_` until they finish.
    const std::lock_guard lock(mutex_);
    // Only reservations are checked here; moveToFreeName then avoids names already on disk.
    name = platform::freeFileName(*target, name, [this](const fs::path& candidate) {
             return reserved_.count(candidate) > 0;
           }).filename().string();
  }
  // Done outside the lock, so a slow copy across file systems does not hold up downloads reserving
  // names.
  const fs::path path = platform::moveToFreeName(finishedFile, *target, name);
  announce(path);
  return path;
}

}  // namespace quillmark::host
