/*
 * Builds a single page script from three parts: Qt's bundled WebChannel client, a snippet that
 * opens the channel and resolves window.__qmHostBridge with the bridge object, and a test flag
 * when QUILLMARK_TEST_HOOKS is exactly "1". The script is injected at document creation into the
 * main world of top frames only.
 */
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

// Only end-to-end tests set QUILLMARK_TEST_HOOKS; the page then lets them reach its store.
constexpr const char* kTestHooks = "window.__qmTestHooks = true;\n";

bool testHooksOn() { return qEnvironmentVariable("QUILLMARK_TEST_HOOKS") == QLatin1String("1"); }

}  // namespace

void installBridgeScripts(QWebEngineScriptCollection& scripts) {
  QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  client.open(QIODevice::ReadOnly);
  QWebEngineScript script;
  script.setName(QStringLiteral("quillmark-bridge"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  // The client comes first, because the snippet calls the QWebChannel it defines.
  QString source = QString::fromUtf8(client.readAll()) + QString::fromUtf8(kChannelStart);
  if (testHooksOn()) source += QString::fromUtf8(kTestHooks);
  script.setSourceCode(source);
  scripts.insert(script);
}

}  // namespace quillmark::host
