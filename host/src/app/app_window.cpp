/*
 * Builds one window around a web view and guards its closing. The constructor wires an AppPage,
 * the bridge scripts, a web channel exposing the BridgeChannel as "bridge" and a drop forwarder,
 * then loads the start page. Closing runs through closeEvent: the first request is ignored while a
 * beforeunload script asks the page, and the user too when the page holds it. Only after closeNow
 * sets closeConfirmed_ does a second close() pass, ending the window's commands and its session.
 */
#include "host/src/app/app_window.hpp"

#include "host/src/app/app_page.hpp"
#include "host/src/app/app_scheme.hpp"
#include "host/src/app/drop_forwarder.hpp"
#include "host/src/app/menu_bar.hpp"
#include "host/src/app/page_questions.hpp"
#include "host/src/app/page_scripts.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/window_sessions.hpp"

#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <map>

namespace quillmark::host {
namespace {

// Dispatches a cancellable "beforeunload" to the page; true when a handler held the close.
constexpr const char* kAskPageScript = R"js(
(function () {
  var event = new Event("beforeunload", { cancelable: true });
  window.dispatchEvent(event);
  return event.defaultPrevented === true;
})()
)js";

}  // namespace

AppWindow::AppWindow(QString label, HostServices* services, MenuHandler onMenu, QWidget* parent)
    : QMainWindow(parent),
      label_(std::move(label)),
      view_(new QWebEngineView(this)),
      channel_(new QWebChannel(this)),
      bridge_(new BridgeChannel(label_, services, this)),
      onMenu_(std::move(onMenu)) {
  // The window deletes itself once a close is accepted.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Quillmark"));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kWidth, kHeight);

  auto* page = new AppPage(QWebEngineProfile::defaultProfile(), view_);
  // Scripts and the web channel are set on the page before view_->load below, so the start page
  // finds the bridge when it loads.
  installBridgeScripts(page->scripts());
  channel_->registerObject(QStringLiteral("bridge"), bridge_);
  page->setWebChannel(channel_);
  view_->setPage(page);
  setCentralWidget(view_);
  // On each drop the forwarder reads the current zoom and sends its payload over the bridge as the
  // drop event.
  new DropForwarder(view_, [this] { return view_->zoomFactor(); }, [this](const nlohmann::json& payload) {
    bridge_->sendEvent(QString::fromLatin1(kDropEvent), QString::fromStdString(payload.dump()));
  });
  // A load resets the page's zoom, so the shared zoom is put back after each one.
  connect(view_, &QWebEngineView::loadFinished, this, [this] { view_->setZoomFactor(zoom_); });
  view_->load(appStartUrl());
}

void AppWindow::rebuildMenuBar(bool saveFolderIsSet) {
  setMenuBar(buildMenuBar(this, saveFolderIsSet, onMenu_));
}

void AppWindow::setZoom(double zoom) {
  zoom_ = zoom;
  view_->setZoomFactor(zoom);
}

void AppWindow::triggerEditAction(const QString& id) {
  // Ids missing from the table do nothing.
  static const std::map<QString, QWebEnginePage::WebAction> actions = {
      {"undo", QWebEnginePage::Undo},   {"redo", QWebEnginePage::Redo},
      {"cut", QWebEnginePage::Cut},     {"copy", QWebEnginePage::Copy},
      {"paste", QWebEnginePage::Paste}, {"select-all", QWebEnginePage::SelectAll},
  };
  const auto action = actions.find(id);
  if (action != actions.end()) view_->page()->triggerAction(action->second);
}

void AppWindow::closeEvent(QCloseEvent* event) {
  if (closeConfirmed_) {
    event->accept();
    // Only an accepted close ends the window's commands and its session.
    CommandTable::standard().endWindow(label_.toStdString());
    endSession();
    return;
  }
  event->ignore();
  // While the page or the user is still being asked, a further close request is ignored without
  // asking again.
  if (!closeQuestionOpen_) askPageBeforeClosing();
}

// The window's queue stays stored for the next window to offer; only its liveness ends.
void AppWindow::endSession() {
  try {
    // A failure is only logged; the window closes regardless.
    endWindowSession(label_.toStdString());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[Quillmark] the window's session could not be ended: %s\n", error.what());
  }
}

void AppWindow::askPageBeforeClosing() {
  closeQuestionOpen_ = true;
  // The QPointer lets the callback drop the answer when the window is gone before the page
  // replies.
  QPointer<AppWindow> self(this);
  view_->page()->runJavaScript(QString::fromLatin1(kAskPageScript), [self](const QVariant& held) {
    if (!self) return;
    // True when a beforeunload handler called preventDefault.
    if (held.toBool()) {
      self->askUserToCloseAnyway();
    } else {
      self->closeNow();
    }
  });
}

void AppWindow::askUserToCloseAnyway() {
  // The same road as the page's other questions, so every way of closing (the frame's button,
  // Window > Close, Ctrl+W, Exit) asks it and a test can answer it.
  QPointer<AppWindow> self(this);
  askChoice(this, QStringLiteral("Transcription in progress"),
            QStringLiteral("You have an active transcription in progress. If you close this tab, processing "
                           "will stop. Are you sure you want to leave?"),
            QStringLiteral("Close Anyway"), QStringLiteral("Keep Working"), [self](bool closeAnyway) {
              if (!self) return;
              // The flag is cleared on either answer, so a later close asks again; Keep Working
              // leaves the window open.
              self->closeQuestionOpen_ = false;
              if (closeAnyway) self->closeNow();
            });
}

void AppWindow::closeNow() {
  // closeConfirmed_ makes the close() below pass straight through closeEvent.
  closeQuestionOpen_ = false;
  closeConfirmed_ = true;
  close();
}

}  // namespace quillmark::host
