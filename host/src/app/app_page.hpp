#pragma once
// The web page of a window. Only the application's own scheme may load in it.

#include <QWebEnginePage>

namespace quillmark::host {

class AppPage : public QWebEnginePage {
  Q_OBJECT

public:
  using QWebEnginePage::QWebEnginePage;

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

}  // namespace quillmark::host
