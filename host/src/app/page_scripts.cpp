#include "host/src/app/page_scripts.hpp"

#include <QFile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace quillmark::host {
namespace {

constexpr const char* kChannelStart = R"js(
window.__qmHostBridge = new Promise(function (resolve) {
  new QWebChannel(qt.webChannelTransport, function (channel) { resolve(channel.objects.bridge); });
});
)js";

}  // namespace

void installBridgeScripts(QWebEngineScriptCollection& scripts) {
  QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  client.open(QIODevice::ReadOnly);
  QWebEngineScript script;
  script.setName(QStringLiteral("quillmark-bridge"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(QString::fromUtf8(client.readAll()) + QString::fromUtf8(kChannelStart));
  scripts.insert(script);
}

}  // namespace quillmark::host
