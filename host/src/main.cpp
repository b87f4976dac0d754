// The Quillmark desktop application.

#include "core/build_config.hpp"
#include "core/platform/http_client.hpp"
#include "host/src/app/app_scheme.hpp"
#include "host/src/app/application.hpp"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  quillmark::platform::initHttpGlobal();
  quillmark::host::registerAppScheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillmark"));
  QApplication::setApplicationVersion(QString::fromLatin1(quillmark::build::kVersion));

  quillmark::host::Application quillmark;
  try {
    quillmark.openWindow();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error while running Quillmark: %s\n", error.what());
    return 1;
  }
  return QApplication::exec();
}
