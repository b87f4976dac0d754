#pragma once
// Every file the page offers as a download, and every finished file the core hands over, is
// saved into the save folder (the chosen one when it still exists, else Downloads, made when it
// is the usual ~/Downloads and missing) under a free name, and every window hears "qm:saved"
// {name, folder} once the file is complete.

#include "host/src/app/host_settings.hpp"

#include <QObject>

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace quillmark::host {

class HostServices;

// The last path component of a proposed name, "download" when there is none usable.
std::string downloadName(const std::string& proposed);

// Asks the user for a folder to save into when there is no save folder and no Downloads folder:
// the folder chosen, or nullopt when the user cancelled. May block until the user answers.
using AskForFolder = std::function<std::optional<std::filesystem::path>()>;

class SavedFiles : public QObject {
  Q_OBJECT

public:
  SavedFiles(const HostSettings& settings, HostServices& services, QObject* parent = nullptr);

  // Handles every download the profile's pages start. Main thread.
  void watch(QWebEngineProfile& profile);

  // Moves a finished file under a free name into the save folder (across file systems it is
  // copied from disk, never read into memory, and appears there whole or not at all) and
  // announces it as a completed download. When there is nowhere to save, `askForFolder` gives
  // the folder. Any thread. Returns the path written; throws util::Error (Io, or Cancelled when
  // the user chose no folder), leaving nothing in the save folder.
  std::filesystem::path save(const std::string& proposedName, const std::filesystem::path& finishedFile,
                             const AskForFolder& askForFolder);

private:
  void onDownloadRequested(QWebEngineDownloadRequest* download);
  // The save folder when it is an existing directory, else Downloads when that is one or is the
  // usual ~/Downloads, which is made when missing (a new account may not have one yet).
  std::optional<std::filesystem::path> folder() const;
  // Chooses and reserves a free path, so two downloads of one name at once do not collide.
  std::filesystem::path reserve(const std::filesystem::path& folder, const std::string& name);
  void release(const std::filesystem::path& path);
  void announce(const std::filesystem::path& path);

  const HostSettings& settings_;
  HostServices& services_;
  std::mutex mutex_;
  std::set<std::filesystem::path> reserved_;
};

}  // namespace quillmark::host
