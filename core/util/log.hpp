#pragma once
// Diagnostics of the core: trouble with one item inside a long operation ("Error reading
// page.json: ...") and notes for whoever runs the program, tagged by what wrote them
// ("[Quillmark] ...", "[CostCalculator] ..."). The core never writes to a stream itself: the
// program installs a sink (quillmark-cli prints above its progress bar, the desktop host to its
// stderr). Without a sink diagnostics are dropped.
//
// Thread-safe: any thread may log, several at once, while another installs a sink.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace quillmark::util {

enum class LogLevel { Info, Warning, Error };

inline constexpr std::string_view kAppTag = "Quillmark";

struct Diagnostic {
  LogLevel level = LogLevel::Warning;
  std::string tag;  // without brackets; empty for trouble with one item
  std::string message;

  // "[{tag}] {message}", or the message alone.
  std::string text() const;
};

// Called on the logging thread; must not throw and must not log.
using LogSink = std::function<void(const Diagnostic&)>;

// Installs the process's sink (an empty one drops diagnostics); returns the one it replaces.
LogSink setLogSink(LogSink sink);

void logDiagnostic(LogLevel level, std::string_view tag, std::string message);

// Tagged notes: logWarning(kAppTag, "...").
inline void logWarning(std::string_view tag, std::string message) {
  logDiagnostic(LogLevel::Warning, tag, std::move(message));
}
inline void logError(std::string_view tag, std::string message) {
  logDiagnostic(LogLevel::Error, tag, std::move(message));
}
// Untagged trouble with one item: logError("Error reading page.json: ...").
inline void logWarning(std::string message) { logDiagnostic(LogLevel::Warning, {}, std::move(message)); }
inline void logError(std::string message) { logDiagnostic(LogLevel::Error, {}, std::move(message)); }

}  // namespace quillmark::util
