#pragma once
// Scripts the host puts into every page before the page's own code runs.

class QWebEngineScriptCollection;

namespace quillmark::host {

// Qt's WebChannel client plus the start of the channel: the page's bootstrap finds the host
// bridge at window.__qmHostBridge (a promise of the channel object) only inside the host.
void installBridgeScripts(QWebEngineScriptCollection& scripts);

}  // namespace quillmark::host
