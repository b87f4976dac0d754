#pragma once
// The running host: the windows of this process and the services bridge handlers call.

#include "host/src/bridge/host_services.hpp"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <vector>

namespace quillmark::host {

class AppWindow;

class Application : public QObject, public HostServices {
  Q_OBJECT

public:
  Application();

  // Opens a window labelled "win-{n}". Main thread only. Throws on failure.
  AppWindow* openWindow();

  void emitEvent(const std::optional<std::string>& windowLabel, const std::string& name,
                 const nlohmann::json& payload) override;

private:
  std::vector<AppWindow*> openWindows() const;

  // Only ever incremented, so labels are never reused while the process runs.
  std::atomic<unsigned> windowCounter_{0};
  std::vector<QPointer<AppWindow>> windows_;
};

}  // namespace quillmark::host
