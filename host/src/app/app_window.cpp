#include "host/src/app/app_window.hpp"

#include "host/src/app/app_page.hpp"
#include "host/src/app/app_scheme.hpp"
#include "host/src/app/page_scripts.hpp"

#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace quillmark::host {

AppWindow::AppWindow(QString label, HostServices* services, QWidget* parent)
    : QMainWindow(parent),
      label_(std::move(label)),
      view_(new QWebEngineView(this)),
      channel_(new QWebChannel(this)),
      bridge_(new BridgeChannel(label_, services, this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Quillmark"));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kWidth, kHeight);

  auto* page = new AppPage(QWebEngineProfile::defaultProfile(), view_);
  installBridgeScripts(page->scripts());
  channel_->registerObject(QStringLiteral("bridge"), bridge_);
  page->setWebChannel(channel_);
  view_->setPage(page);
  setCentralWidget(view_);
  view_->load(appStartUrl());
}

}  // namespace quillmark::host
