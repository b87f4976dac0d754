#pragma once
// The application's own URL scheme: quillmark://app/... serves the packaged interface from the
// folder installed beside the binary, quillmark://library-page/... the viewer's library pages
// (library_page_scheme.hpp). Nothing of the interface comes from a network.

#include "host/src/app/library_page_scheme.hpp"

#include <QDir>
#include <QWebEngineUrlSchemeHandler>

namespace quillmark::host {

inline constexpr const char* kAppScheme = "quillmark";
inline constexpr const char* kAppHost = "app";

// Must run before the QApplication is created.
void registerAppScheme();

// The URL of the interface's start page.
QUrl appStartUrl();

// The folder holding index.html: "ui" beside the binary, or ../share/quillmark/ui when
// installed.
QDir packagedInterfaceFolder();

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

public:
  explicit AppSchemeHandler(QDir root, QObject* parent = nullptr);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
  QDir root_;
  LibraryPageImages* pages_;  // owned as a child
};

}  // namespace quillmark::host
