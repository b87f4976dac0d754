#pragma once
// A status line at the foot of stderr on a terminal (a progress bar): every other stderr line
// is printed above it and the status is drawn again below, so no line breaks it. These share
// output.hpp's lock with printError, and the core's diagnostics go through it too.

#include <string_view>

namespace quillmark::cli {

// A stderr line as it stands, without the program name.
void printErrorLine(std::string_view text);

// Draws `line` as the status line, replacing the one shown. Only for a terminal: it moves the
// cursor with control sequences.
void showStatus(std::string_view line);
// Leaves the status line where it is, on a line of its own, and stops redrawing it.
void endStatus();
// Erases the status line and stops redrawing it.
void clearStatus();

// Sends the core's diagnostics to stderr above the status line. Call once, before any thread
// starts.
void installDiagnosticsSink();

}  // namespace quillmark::cli
