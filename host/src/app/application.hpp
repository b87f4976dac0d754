#pragma once
// The running host: single instance, the windows of this process, the menu actions, zoom, the
// host settings file, and the services bridge handlers call.

#include "host/src/app/host_settings.hpp"
#include "host/src/bridge/host_services.hpp"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>
#include <vector>

namespace quillmark::host {

class AppWindow;
class JobPollSchedule;
class SessionHeartbeat;
class ModelsRefreshSchedule;
class SavedFiles;
class SingleInstance;

class Application : public QObject, public HostServices {
  Q_OBJECT

public:
  Application();
  ~Application() override;

  // Listens for later processes of the same user; they bring a window forward.
  void listenForOtherInstances();

  // Opens a window labelled "win-{n}". Main thread only. Throws on failure.
  AppWindow* openWindow();

  // A menu action by identifier, from the menu or keys of window `from` (null: the active
  // window). Main thread only.
  void runMenuAction(const QString& id, AppWindow* from = nullptr);

  void emitEvent(const std::optional<std::string>& windowLabel, const std::string& name,
                 const nlohmann::json& payload) override;
  void emitEventToOthers(const std::string& windowLabel, const std::string& name,
                         const nlohmann::json& payload) override;
  std::optional<std::string> pickFolder(const std::string& windowLabel, const std::string& title,
                                        const std::string& startIn) override;
  void performMenuAction(const std::string& windowLabel, const std::string& id) override;
  void rememberTheme(const std::string& theme) override;
  void setWindowTheme(const std::string& windowLabel, const std::string& theme) override;
  void openExternal(const std::string& url) override;
  bool askChoice(const std::string& windowLabel, const ChoiceQuestion& question) override;
  void showError(const std::string& windowLabel, const std::string& title,
                 const std::string& message) override;
  void restartInto(const std::string& program) override;
  nlohmann::json describeWindows() override;
  std::filesystem::path saveFinishedFile(const std::string& windowLabel, const std::string& proposedName,
                                        const std::filesystem::path& finishedFile) override;

private:
  std::vector<AppWindow*> openWindows() const;
  AppWindow* windowLabelled(const QString& label) const;
  AppWindow* focusedWindow() const;
  void openWindowReportingFailure();
  void loadModelPrices();
  void onOtherInstance();
  void exitAll();
  void applyZoom(const QString& action);
  void chooseSaveFolder();
  // Worker threads only: asks on that window for a save folder and stores the one chosen.
  std::optional<std::filesystem::path> askForSaveFolder(const std::string& windowLabel);
  void rebuildMenuBars();
  void sendEvent(const std::optional<QString>& only, const std::optional<QString>& except,
                 const std::string& name, const nlohmann::json& payload);

  HostSettings settings_;
  SingleInstance* singleInstance_;
  SavedFiles* savedFiles_;
  // Only ever incremented, so labels are never reused while the process runs.
  std::atomic<unsigned> windowCounter_{0};
  std::vector<QPointer<AppWindow>> windows_;
  // Last members, so they stop (and their threads, which send events through this object, are
  // joined) before anything else of the application goes.
  std::unique_ptr<ModelsRefreshSchedule> modelsRefresh_;
  std::unique_ptr<JobPollSchedule> jobPoll_;
  std::unique_ptr<SessionHeartbeat> heartbeat_;
};

}  // namespace quillmark::host
