#pragma once
// One Quillmark window: a web view showing the packaged interface, with its own bridge.

#include "host/src/bridge/bridge_channel.hpp"

#include <QMainWindow>
#include <QString>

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

  AppWindow(QString label, HostServices* services, QWidget* parent = nullptr);

  const QString& label() const { return label_; }
  BridgeChannel& bridge() { return *bridge_; }
  QWebEngineView& view() { return *view_; }

private:
  QString label_;
  QWebEngineView* view_;
  QWebChannel* channel_;
  BridgeChannel* bridge_;
};

}  // namespace quillmark::host
