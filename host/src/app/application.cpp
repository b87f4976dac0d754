/*
 * Owns the windows and settings and serves the host services the bridge calls. The constructor
 * installs the scheme handler, starts watching downloads, loads the stored model prices and then
 * creates the refresh, job-poll and heartbeat schedules. Calls from other threads are queued onto
 * the main thread with QMetaObject::invokeMethod; those that need an answer (pickFolder,
 * askChoice, describeWindows) block on a promise until the main thread sets it. Windows are found
 * by label among the live entries of windows_, so a window closed meanwhile is simply not found.
 */
#include "host/src/app/application.hpp"

#include "host/src/app/app_page.hpp"
#include "host/src/app/app_scheme.hpp"
#include "host/src/app/app_window.hpp"
#include "host/src/app/folder_picker.hpp"
#include "host/src/app/menu_bar.hpp"
#include "host/src/app/job_poll_schedule.hpp"
#include "host/src/app/models_refresh_schedule.hpp"
#include "host/src/app/page_questions.hpp"
#include "host/src/app/saved_files.hpp"
#include "host/src/app/session_heartbeat.hpp"
#include "host/src/app/single_instance.hpp"
#include "host/src/app/window_theme.hpp"
#include "host/src/bridge/window_sessions.hpp"

#include "core/catalogue/remote_models.hpp"
#include "core/platform/app_database.hpp"
#include "core/platform/app_paths.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QMenuBar>
#include <QProcess>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <future>

namespace quillmark::host {
namespace {

constexpr int kCascadeOffset = 30;
constexpr const char* kSaveFolderTitle = "Choose a folder to save clips and other downloads into";

// Runs `work` on the main thread and waits for its result. Never call from the main thread.
template <typename Result, typename Work>
Result onMainThread(QObject* context, Work work) {
  // The promise is shared so the queued lambda owns it too; called on the main thread, get() would
  // wait for a lambda that cannot run until the caller returns.
  auto promise = std::make_shared<std::promise<Result>>();
  auto result = promise->get_future();
  QMetaObject::invokeMethod(
      context, [promise, work]() mutable { promise->set_value(work()); }, Qt::QueuedConnection);
  return result.get();
}

}  // namespace

Application::Application()
    : settings_(platform::hostSettingsFile()),
      singleInstance_(new SingleInstance(this)),
      savedFiles_(new SavedFiles(settings_, *this, this)) {
  // The handler is a child of the application and serves every window, since each page uses the
  // default profile.
  auto* handler = new AppSchemeHandler(packagedInterfaceFolder(), this);
  QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(kAppScheme, handler);
  savedFiles_->watch(*QWebEngineProfile::defaultProfile());
  connect(singleInstance_, &SingleInstance::activated, this, [this] { onOtherInstance(); });
  loadModelPrices();
  // After the prices were read, so the start-up check cannot change what this session prices by.
  modelsRefresh_ = std::make_unique<ModelsRefreshSchedule>(*this, platform::AppDatabase::shared());
  jobPoll_ = std::make_unique<JobPollSchedule>(*this);
  heartbeat_ = std::make_unique<SessionHeartbeat>();
}

Application::~Application() = default;

// Requests are priced from the model list stored by the last refresh, read once at start: a
// refresh during this session reaches the pickers at once and the prices at the next start.
void Application::loadModelPrices() {
  try {
    catalogue::loadStoredModelPrices(platform::AppDatabase::shared());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[Quillmark] stored model list not read, using the built-in prices: %s\n", error.what());
  }
}

void Application::listenForOtherInstances() {
  if (!singleInstance_->listen()) {
    std::fprintf(stderr, "[Quillmark] could not listen for other instances\n");
  }
}

AppWindow* Application::openWindow() {
  // The cascade position is read before the new window can take the focus.
  const AppWindow* focused = focusedWindow();
  // Example: with the focused window at 100,100 the new one opens at 130,130; with none focused it
  // is not moved.
  const std::optional<QPoint> position =
      focused ? std::optional<QPoint>(focused->pos() + QPoint(kCascadeOffset, kCascadeOffset))
              : std::nullopt;
  // The counter only grows, so a label is never reused within a run, even after its window closed.
  const unsigned n = ++windowCounter_;
  const QString label = QStringLiteral("win-%1").arg(n);
  // The menu handler looks its window up by label when the action runs, so it gets null once the
  // window is gone instead of a dangling pointer.
  auto* window = new AppWindow(label, this, [this, label](const QString& id) { runMenuAction(id, windowLabelled(label)); });
  windows_.emplace_back(window);
  // The session is live from the start, before the page asks for its queue.
  windowSessionId(window->label().toStdString());
  window->rebuildMenuBar(settings_.saveFolder().has_value());
  applyWindowTheme(*window, QString::fromStdString(settings_.theme()));
  if (position) window->move(*position);
  window->show();
  // The zoom is stored in the window too, so it is put back after the start page's load.
  window->setZoom(settings_.zoom());
  return window;
}

void Application::openWindowReportingFailure() {
  try {
    openWindow();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[Quillmark] could not open a window: %s\n", error.what());
  }
}

void Application::onOtherInstance() {
  // The other process's arguments are not used: it only asks for a window.
  const std::vector<AppWindow*> open = openWindows();
  if (open.empty()) {
    openWindowReportingFailure();
    return;
  }
  // The focused window is preferred, else the most recently opened of the live ones.
  AppWindow* window = focusedWindow() ? focusedWindow() : open.back();
  // Clears only the minimized bit, keeping a maximized or full-screen state.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

void Application::runMenuAction(const QString& id, AppWindow* from) {
  // The window whose menu or keys asked: while its menu is open it may not count as active, so
  // the active window alone would leave Close Window doing nothing.
  AppWindow* window = from ? from : focusedWindow();
  // Checked in this order: window commands, exit, zoom, save folder; any other id goes to the
  // window as an edit action, and with no window nothing happens.
  if (id == "new-window") return openWindowReportingFailure();
  if (id == "close-window") {
    if (window) window->close();
    return;
  }
  if (id == "exit") return exitAll();
  if (id.startsWith("zoom-")) return applyZoom(id);
  if (id == "set-save-folder") return chooseSaveFolder();
  if (id == "clear-save-folder") {
    settings_.clearSaveFolder();
    return rebuildMenuBars();
  }
  if (window) window->triggerEditAction(id);
}

void Application::exitAll() {
  // Each window runs its own close guard; one that is held stays open with the process.
  for (AppWindow* window : openWindows()) window->close();
}

void Application::applyZoom(const QString& action) {
  const auto zoom = settings_.applyZoomAction(action.toStdString());
  // No zoom back means the action changed nothing, and the windows are left as they are.
  if (!zoom) return;
  for (AppWindow* window : openWindows()) window->setZoom(*zoom);
}

void Application::chooseSaveFolder() {
  const auto current = settings_.saveFolder();
  const QString startIn = current ? QString::fromStdString(current->string()) : QString();
  // Starts in the current save folder, or in the dialog's default when none is set; a cancelled
  // dialog leaves the setting and the menus unchanged.
  host::pickFolder(focusedWindow(), QString::fromUtf8(kSaveFolderTitle), startIn,
                   [this](const std::optional<QString>& folder) {
                     if (!folder) return;
                     settings_.setSaveFolder(folder->toStdString());
                     rebuildMenuBars();
                   });
}

void Application::rebuildMenuBars() {
  const bool saveFolderIsSet = settings_.saveFolder().has_value();
  for (AppWindow* window : openWindows()) window->rebuildMenuBar(saveFolderIsSet);
}

std::vector<AppWindow*> Application::openWindows() const {
  std::vector<AppWindow*> open;
  for (const auto& window : windows_) {
    // Entries that test false are skipped, so callers only see live windows.
    if (window) open.push_back(window);
  }
  return open;
}

AppWindow* Application::windowLabelled(const QString& label) const {
  for (AppWindow* window : openWindows()) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

AppWindow* Application::focusedWindow() const {
  for (AppWindow* window : openWindows()) {
    // The first active window, or null when none is, as while another application has the focus.
    if (window->isActiveWindow()) return window;
  }
  return nullptr;
}

std::filesystem::path Application::saveFinishedFile(const std::string& windowLabel,
                                                    const std::string& proposedName,
                                                    const std::filesystem::path& finishedFile) {
  // The folder question is only asked through the callback, and it names the window the download
  // came from.
  return savedFiles_->save(proposedName, finishedFile,
                           [this, windowLabel] { return askForSaveFolder(windowLabel); });
}

std::optional<std::filesystem::path> Application::askForSaveFolder(const std::string& windowLabel) {
  // Runs off the main thread: pickFolder blocks until the dialog closes, and the menu rebuild is
  // queued back to the main thread.
  const auto chosen = pickFolder(windowLabel, kSaveFolderTitle, "");
  if (!chosen) return std::nullopt;
  settings_.setSaveFolder(*chosen);
  QMetaObject::invokeMethod(this, [this] { rebuildMenuBars(); }, Qt::QueuedConnection);
  return std::filesystem::path(*chosen);
}

void Application::emitEvent(const std::optional<std::string>& windowLabel, const std::string& name,
                            const nlohmann::json& payload) {
  const auto only = windowLabel ? std::optional<QString>(QString::fromStdString(*windowLabel))
                                : std::nullopt;
  // With a label the event goes to that window alone; without one every open window gets it.
  sendEvent(only, std::nullopt, name, payload);
}

void Application::emitEventToOthers(const std::string& windowLabel, const std::string& name,
                                    const nlohmann::json& payload) {
  sendEvent(std::nullopt, QString::fromStdString(windowLabel), name, payload);
}

void Application::sendEvent(const std::optional<QString>& only, const std::optional<QString>& except,
                            const std::string& name, const nlohmann::json& payload) {
  const QString eventName = QString::fromStdString(name);
  const QString payloadText = QString::fromStdString(
      payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  QMetaObject::invokeMethod(
      this,
      [this, eventName, payloadText, only, except] {
        // The windows are listed when the queued call runs, not when the event was sent.
        for (AppWindow* window : openWindows()) {
          if (only && window->label() != *only) continue;
          if (except && window->label() == *except) continue;
          window->bridge().sendEvent(eventName, payloadText);
        }
      },
      Qt::QueuedConnection);
}

std::optional<std::string> Application::pickFolder(const std::string& windowLabel,
                                                   const std::string& title,
                                                   const std::string& startIn) {
  auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
  auto answer = promise->get_future();
  const QString label = QString::fromStdString(windowLabel);
  QMetaObject::invokeMethod(
      this,
      [this, promise, label, title, startIn] {
        // A window closed meanwhile makes windowLabelled give null, which is passed on as the
        // dialog's parent.
        host::pickFolder(windowLabelled(label), QString::fromStdString(title),
                         QString::fromStdString(startIn), [promise](const std::optional<QString>& path) {
                           promise->set_value(path ? std::optional(path->toStdString()) : std::nullopt);
                         });
      },
      Qt::QueuedConnection);
  // Blocks the calling thread until the dialog's callback sets the promise; called on the main
  // thread it would never return.
  return answer.get();
}

bool Application::askChoice(const std::string& windowLabel, const ChoiceQuestion& question) {
  auto promise = std::make_shared<std::promise<bool>>();
  auto answer = promise->get_future();
  const QString label = QString::fromStdString(windowLabel);
  QMetaObject::invokeMethod(
      this,
      [this, promise, label, question] {
        host::askChoice(windowLabelled(label), QString::fromStdString(question.title),
                        QString::fromStdString(question.message), QString::fromStdString(question.acceptText),
                        QString::fromStdString(question.rejectText),
                        [promise](bool accepted) { promise->set_value(accepted); });
      },
      Qt::QueuedConnection);
  // Waits like pickFolder, for the answer of the choice callback.
  return answer.get();
}

void Application::showError(const std::string& windowLabel, const std::string& title,
                            const std::string& message) {
  const QString label = QString::fromStdString(windowLabel);
  // Queued without waiting: the caller does not learn when the error was shown.
  QMetaObject::invokeMethod(
      this,
      [this, label, title, message] {
        host::showError(windowLabelled(label), QString::fromStdString(title), QString::fromStdString(message));
      },
      Qt::QueuedConnection);
}

void Application::restartInto(const std::string& program) {
  const QString path = QString::fromStdString(program);
  QMetaObject::invokeMethod(
      this,
      [this, path] {
        // The new process must find no one listening, or it would hand over to this one.
        singleInstance_->stopListening();
        if (!QProcess::startDetached(path, {})) {
          std::fprintf(stderr, "[Quillmark] could not restart %s\n", path.toLocal8Bit().constData());
        }
        // The process quits even when the new one failed to start, after logging.
        QApplication::quit();
      },
      Qt::QueuedConnection);
}

void Application::performMenuAction(const std::string& windowLabel, const std::string& id) {
  const QString action = QString::fromStdString(id);
  const QString label = QString::fromStdString(windowLabel);
  QMetaObject::invokeMethod(this, [this, action, label] { runMenuAction(action, windowLabelled(label)); }, Qt::QueuedConnection);
}

// The theme is only stored here; a window changes through setWindowTheme.
void Application::rememberTheme(const std::string& theme) { settings_.rememberTheme(theme); }

void Application::setWindowTheme(const std::string& windowLabel, const std::string& theme) {
  const QString label = QString::fromStdString(windowLabel);
  const QString value = QString::fromStdString(theme);
  QMetaObject::invokeMethod(
      this,
      [this, label, value] {
        if (AppWindow* window = windowLabelled(label)) applyWindowTheme(*window, value);
      },
      Qt::QueuedConnection);
}

void Application::openExternal(const std::string& url) {
  const QUrl target(QString::fromStdString(url), QUrl::StrictMode);
  // Strict parsing and the scheme check let only valid http, https, mailto and tel URLs through;
  // anything else is dropped without a word.
  if (!isOutsideLinkScheme(target)) return;
  QMetaObject::invokeMethod(
      this, [target] { QDesktopServices::openUrl(target); }, Qt::QueuedConnection);
}

nlohmann::json Application::describeWindows() {
  // Runs on the main thread, where the windows' sizes, zoom and menus are read; the caller waits
  // for the array.
  return onMainThread<nlohmann::json>(this, [this] {
    nlohmann::json windows = nlohmann::json::array();
    for (AppWindow* window : openWindows()) {
      windows.push_back({{"label", window->label().toStdString()},
                         {"width", window->width()},
                         {"height", window->height()},
                         {"viewWidth", window->view().width()},
                         {"viewHeight", window->view().height()},
                         {"zoom", window->view().zoomFactor()},
                         {"focused", window->isActiveWindow()},
                         {"menu", describeMenuBar(*window->menuBar())}});
    }
    return windows;
  });
}

}  // namespace quillmark::host
