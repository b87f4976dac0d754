#pragma once
// Each window's session id: made when the window opens, kept while its page reloads, forgotten
// when it closes, so a reload finds its own queue again and a new window sees the closed one's
// queue as another's. The heartbeat schedule beats every open window's session.

#include <string>
#include <vector>

namespace quillmark::host {

// The window's session id, made (a random UUID) and beaten at once on first use. Thread-safe.
std::string windowSessionId(const std::string& windowLabel);

// The window closed: its session is no longer live, and its queue waits for another window.
void endWindowSession(const std::string& windowLabel);

// Writes the heartbeat of every open window's session. Throws util::Error (Io).
void beatWindowSessions();

}  // namespace quillmark::host
