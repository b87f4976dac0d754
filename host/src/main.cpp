// The Quillmark desktop application.

#include "core/build_config.hpp"
#include "core/platform/http_client.hpp"
#include "host/src/app/app_scheme.hpp"
#include "host/src/app/app_window.hpp"
#include "host/src/app/application.hpp"
#include "host/src/app/diagnostics_sink.hpp"
#include "host/src/app/single_instance.hpp"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// Bridge commands run on the global pool, and some wait for the user (a folder picker), so
// the pool must not be as small as the machine's core count.
constexpr int kMinimumCommandThreads = 8;

}  // namespace

int main(int argc, char** argv) {
  quillmark::platform::initHttpGlobal();
  quillmark::host::installDiagnosticsSink();
  quillmark::host::registerAppScheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillmark"));
  QApplication::setApplicationVersion(QString::fromLatin1(quillmark::build::kVersion));
  // Ties the windows to the installed menu entry and its icon (named after the app id).
  QGuiApplication::setDesktopFileName(QString::fromLatin1(quillmark::build::kAppId));
  QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(quillmark::build::kAppId)));

  if (quillmark::host::SingleInstance::handOver(QDir::currentPath(), app.arguments().mid(1))) {
    return 0;
  }
  QThreadPool::globalInstance()->setMaxThreadCount(
      std::max(kMinimumCommandThreads, QThread::idealThreadCount()));

  quillmark::host::Application quillmark;
  quillmark.listenForOtherInstances();
  try {
    quillmark.openWindow();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error while running Quillmark: %s\n", error.what());
    return 1;
  }
  return QApplication::exec();
}
