#include "host/src/app/application.hpp"

#include "host/src/app/app_scheme.hpp"
#include "host/src/app/app_window.hpp"

#include <QCoreApplication>
#include <QWebEngineProfile>

namespace quillmark::host {

Application::Application() {
  auto* handler = new AppSchemeHandler(packagedInterfaceFolder(), this);
  QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(kAppScheme, handler);
}

AppWindow* Application::openWindow() {
  const unsigned n = ++windowCounter_;
  auto* window = new AppWindow(QStringLiteral("win-%1").arg(n), this);
  windows_.emplace_back(window);
  window->show();
  return window;
}

std::vector<AppWindow*> Application::openWindows() const {
  std::vector<AppWindow*> open;
  for (const auto& window : windows_) {
    if (window) open.push_back(window);
  }
  return open;
}

void Application::emitEvent(const std::optional<std::string>& windowLabel, const std::string& name,
                            const nlohmann::json& payload) {
  const QString eventName = QString::fromStdString(name);
  const QString payloadText = QString::fromStdString(
      payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  const std::optional<QString> target =
      windowLabel ? std::optional<QString>(QString::fromStdString(*windowLabel)) : std::nullopt;
  QMetaObject::invokeMethod(
      this,
      [this, eventName, payloadText, target] {
        for (AppWindow* window : openWindows()) {
          if (!target || window->label() == *target) window->bridge().sendEvent(eventName, payloadText);
        }
      },
      Qt::QueuedConnection);
}

}  // namespace quillmark::host
