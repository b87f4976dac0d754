#pragma once
// The object one window's page sees through Qt WebChannel. The page calls invoke(); the reply
// comes back as the `replied` signal with the page's request id, and host events as `hostEvent`.

#include "host/src/bridge/command_table.hpp"

#include <QObject>
#include <QString>

namespace quillmark::host {

class BridgeChannel : public QObject {
  Q_OBJECT

public:
  BridgeChannel(QString windowLabel, HostServices* services, QObject* parent = nullptr);

  // Runs the command on the thread pool; answers through `replied` on the main thread.
  Q_INVOKABLE void invoke(int requestId, const QString& command, const QString& argsJson);

  void sendEvent(const QString& name, const QString& payloadJson);

signals:
  void replied(int requestId, bool ok, const QString& payload);
  void hostEvent(const QString& name, const QString& payloadJson);

private:
  QString windowLabel_;
  HostServices* services_;
};

}  // namespace quillmark::host
