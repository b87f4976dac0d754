/*
 * Runs each page request on the global thread pool and posts its reply back to the main thread as
 * `replied`; host events pass straight through as `hostEvent`.
 */
#include "host/src/bridge/bridge_channel.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace quillmark::host {

BridgeChannel::BridgeChannel(QString windowLabel, HostServices* services, QObject* parent)
    : QObject(parent), windowLabel_(std::move(windowLabel)), services_(services) {}

void BridgeChannel::invoke(int requestId, const QString& command, const QString& argsJson) {
  // A guarded pointer lets the queued reply check whether this channel was destroyed meanwhile.
  QPointer<BridgeChannel> self(this);
  const std::string name = command.toStdString();
  const std::string args = argsJson.toStdString();
  // Everything the task needs is copied into std strings here, so the worker never touches this
  // object's QStrings.
  CommandContext context{windowLabel_.toStdString(), services_};
  QThreadPool::globalInstance()->start([self, requestId, name, args, context]() mutable {
    const CommandReply reply = CommandTable::standard().run(name, args, context);
    // The window may have closed while the command ran; then the reply has nowhere to go.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, requestId, reply] {
          if (self) emit self->replied(requestId, reply.ok, QString::fromStdString(reply.payload));
        },
        Qt::QueuedConnection);
  });
}

void BridgeChannel::sendEvent(const QString& name, const QString& payloadJson) {
  emit hostEvent(name, payloadJson);
}

}  // namespace quillmark::host
