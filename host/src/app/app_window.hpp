#pragma once
// One Quillmark window: a web view showing the packaged interface, with its own bridge, the
// application's menu bar, the shared zoom and the close guard.

#include "host/src/bridge/bridge_channel.hpp"

#include <QMainWindow>
#include <QString>

#include <functional>

class QWebEngineView;
class QWebChannel;

namespace quillmark::host {

class AppWindow : public QMainWindow {
  Q_OBJECT

public:
  static constexpr int kWidth = 1600;
  static constexpr int kHeight = 1000;
  static constexpr int kMinimumWidth = 1160;
  static constexpr int kMinimumHeight = 640;

  using MenuHandler = std::function<void(const QString& id)>;

  AppWindow(QString label, HostServices* services, MenuHandler onMenu, QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  BridgeChannel& bridge() { return *bridge_; }
  QWebEngineView& view() { return *view_; }

  // Replaces the menu bar with a fresh one (the enabled state follows the save folder).
  void rebuildMenuBar(bool saveFolderIsSet);
  // Sets the page zoom now and again whenever the page (re)loads.
  void setZoom(double zoom);
  // Runs a standard edit action ("undo", "copy", ...) on the page's focused text.
  void triggerEditAction(const QString& id);

protected:
  // The close guard: asks the page first, and the user when the page holds the close.
  void closeEvent(QCloseEvent* event) override;

private:
  void askPageBeforeClosing();
  void askUserToCloseAnyway();
  void closeNow();
  void endSession();

  QString label_;
  QWebEngineView* view_;
  QWebChannel* channel_;
  BridgeChannel* bridge_;
  MenuHandler onMenu_;
  double zoom_ = 1.0;
  bool closeConfirmed_ = false;
  bool closeQuestionOpen_ = false;
};

}  // namespace quillmark::host
