/*
 * Keeps the app to one instance per user through a local socket named after the app id. A second
 * launch's handOver connects, writes its working directory and arguments joined by '|', and
 * disconnects. The listening instance reads each connection whole and emits activated with that
 * text once the sender disconnects. stopListening closes the server and removes the socket file.
 */
#include "host/src/app/single_instance.hpp"

#include "core/build_config.hpp"
#include "core/platform/app_paths.hpp"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace quillmark::host {
namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 2000;

// XDG_RUNTIME_DIR is used only when it is an absolute path to an existing directory. Otherwise the
// config folder is used, created if needed.
QString runtimeFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) return runtime;
  const QString config = QString::fromStdString(platform::appPaths().configFolder.string());
  QDir().mkpath(config);
  return config;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  // Only this user may connect (the runtime folder is private as well).
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      // Reading at disconnect means the whole message has arrived. The deleteLater connected above
      // is deferred, so the socket is still valid here.
      connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        emit activated(QString::fromUtf8(socket->readAll()));
      });
    }
  });
}

QString SingleInstance::socketPath() {
  return QDir(runtimeFolder()).filePath(QString::fromLatin1(build::kAppId) + "-sim");
}

bool SingleInstance::handOver(const QString& workingDirectory, const QStringList& arguments) {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  // Returns false when nothing answers within a second, so the caller becomes the first instance.
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  QStringList parts{workingDirectory};
  parts += arguments;
  // For example, working directory /home/u and argument a.md are sent as "/home/u|a.md".
  socket.write(parts.join(QLatin1Char('|')).toUtf8());
  socket.waitForBytesWritten(kWriteTimeoutMs);
  socket.disconnectFromServer();
  // It waits only when the disconnect did not finish at once.
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWriteTimeoutMs);
  return true;
}

bool SingleInstance::listen() {
  // Only reached when no instance answered, so a socket file still there is stale.
  QLocalServer::removeServer(socketPath());
  return server_->listen(socketPath());
}

}  // namespace quillmark::host

namespace quillmark::host {

void SingleInstance::stopListening() {
  server_->close();
  QLocalServer::removeServer(socketPath());
}

}  // namespace quillmark::host
