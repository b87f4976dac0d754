#pragma once
// A window's transcription run, its exports and its reprocessing belong to the window: closing it stops them, as
// the question before closing tells the user of a run. Each group of commands registers its end
// with the command table, and a closing window calls them all at once (CommandTable::endWindow).

#include <string>

namespace quillmark::host {

// Cancels the window's run, if it has one, and forgets its session. Waits for the run to wind
// down unless a command still holds the session (that command's thread finishes it).
void endWindowRun(const std::string& windowLabel);

// Cancels the window's exports in flight; each leaves no file behind.
void endWindowExports(const std::string& windowLabel);
// Cancels the window's PAGE XML exports and clippings of library files; each leaves no file.
void endWindowLibraryPdfWork(const std::string& windowLabel);
// Aborts the window's library search and forgets its results.
void endWindowSearch(const std::string& windowLabel);

// Stops the window's listing of a library folder and its AI clean-up of a viewer page.
void endWindowBrowse(const std::string& windowLabel);
void endWindowViewer(const std::string& windowLabel);

// Cancels the window's reprocessing of a page; the versions already made stay.
void endWindowReprocessing(const std::string& windowLabel);

}  // namespace quillmark::host
