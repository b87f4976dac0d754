#pragma once
// A window's transcription run belongs to the window: closing it stops processing, as the
// question before closing tells the user.

#include <string>

namespace quillmark::host {

// Cancels the window's run, if it has one, and forgets its session. Waits for the run to wind
// down unless a command still holds the session (that command's thread finishes it).
void endWindowRun(const std::string& windowLabel);

}  // namespace quillmark::host
