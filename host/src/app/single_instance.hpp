#pragma once
// One process per user: the first process listens on a local socket; a later one hands over
// its working directory and arguments, joined with "|", and exits with status 0.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace quillmark::host {

class SingleInstance : public QObject {
  Q_OBJECT

public:
  explicit SingleInstance(QObject* parent = nullptr);

  // The socket's path: in the user's runtime folder (else the app's config folder), so that
  // each user, and each test app with its own folders, has its own.
  static QString socketPath();

  // Sends "{cwd}|{args...}" to a running instance. True when one took it.
  static bool handOver(const QString& workingDirectory, const QStringList& arguments);

  // Starts listening, replacing a socket left behind by a process that died. False on failure
  // (the process then runs without the single-instance rule).
  bool listen();

  // Stops listening and removes the socket, so that a process started next becomes the one
  // that listens (a restart after an update).
  void stopListening();

signals:
  // Another process started; `message` is what it sent.
  void activated(const QString& message);

private:
  QLocalServer* server_;
};

}  // namespace quillmark::host
