/*
 * Registers the quillmark scheme and answers its requests. requestStarted passes library-page
 * requests to the LibraryPageImages child, serves app-host paths as files from the packaged folder
 * with a type from mimeTypeFor, and fails any other host as not found.
 */
#include "host/src/app/app_scheme.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace quillmark::host {

void registerAppScheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  // Host syntax makes the part after the scheme a host, which requestStarted compares with
  // kAppHost and kLibraryPageHost.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure and CORS-enabled so that module scripts, fonts and workers load as from https.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                  QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl appStartUrl() {
  return QUrl(QStringLiteral("%1://%2/index.html").arg(kAppScheme, kAppHost));
}

QDir packagedInterfaceFolder() {
  const QDir binary(QCoreApplication::applicationDirPath());
  // The folder beside the binary wins when it holds index.html; otherwise the installed share path
  // is returned without checking that it exists.
  if (QFileInfo::exists(binary.filePath("ui/index.html"))) return QDir(binary.filePath("ui"));
  return QDir(binary.filePath("../share/quillmark/ui"));
}

AppSchemeHandler::AppSchemeHandler(QDir root, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), root_(std::move(root)), pages_(new LibraryPageImages(this)) {}

namespace {

QByteArray mimeTypeFor(const QString& path) {
  // The MIME database does not know every web type the same way on every system.
  if (path.endsWith(".js") || path.endsWith(".mjs")) return "text/javascript";
  if (path.endsWith(".css")) return "text/css";
  if (path.endsWith(".html")) return "text/html";
  if (path.endsWith(".woff2")) return "font/woff2";
  if (path.endsWith(".woff")) return "font/woff";
  if (path.endsWith(".svg")) return "image/svg+xml";
  if (path.endsWith(".json")) return "application/json";
  if (path.endsWith(".wasm")) return "application/wasm";
  return QMimeDatabase().mimeTypeForFile(path).name().toUtf8();
}

}  // namespace

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() == kLibraryPageHost) {
    pages_->serve(job);
    return;
  }
  if (url.host() != kAppHost) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  QString relative = url.path();
  // An empty path or the bare root serves the start page.
  if (relative.isEmpty() || relative == "/") relative = "/index.html";
  // Resolve inside the packaged folder only: "..", links or odd encodings never leave it.
  const QString root = root_.canonicalPath();
  const QString path = QFileInfo(root + relative).canonicalFilePath();
  // Canonical paths resolve links and dots and come back empty for a missing file, so a missing
  // root, a missing file and a file outside the root all fail alike; the added slash keeps out a
  // sibling folder whose name starts with the root's.
  if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + "/")) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The file is a child of the job, so it is deleted with the job whether the open fails or the
  // reply goes on.
  auto* file = new QFile(path, job);
  if (!file->open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  job->reply(mimeTypeFor(path), file);
}

}  // namespace quillmark::host
