#pragma once
// Where the core's diagnostics go in the desktop app: the process's stderr, one whole line each.

namespace quillmark::host {

// Installs the sink; call once in main() before any window or thread starts.
void installDiagnosticsSink();

}  // namespace quillmark::host
