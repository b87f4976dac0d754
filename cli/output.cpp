/*
 * Every line the CLI writes passes one process-wide lock, so stdout results and stderr messages
 * from several threads stay whole. Stderr lines go through writeErrorLine, which erases the
 * remembered status line, prints the message and redraws the status below it. showStatus sets that
 * status, and endStatus or clearStatus drops it. installDiagnosticsSink routes the core's log the
 * same way.
 */
#include "cli/output.hpp"
#include "cli/status_line.hpp"

#include "core/util/log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace quillmark::cli {
namespace {

// Carriage return to column 0, then erase to the end of the line. The status is drawn without a
// newline, so this wipes it in place.
constexpr const char* kClearLine = "\r\033[K";

struct Output {
  std::mutex lock;
  std::string status;          // guarded by lock
  bool statusShown = false;    // guarded by lock
};

Output& output() {
  // A function-local static: its construction is thread-safe and happens at the first print from
  // any thread.
  static Output shared;
  return shared;
}

// Writes one whole stderr line, lifting the status line out of the way and drawing it again
// below. The caller holds the lock.
void writeErrorLine(Output& out, std::string_view prefix, std::string_view text) {
  // Only the text is escaped; the prefix is a literal from this file.
  const std::string safe = terminalSafe(text);
  if (out.statusShown) std::fputs(kClearLine, stderr);
  std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(), static_cast<int>(safe.size()),
               safe.data());
  if (out.statusShown) std::fputs(out.status.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::string terminalSafe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  char escaped[8];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // C1 controls (U+0080..U+009F) are two bytes in UTF-8: 0xC2 then 0x80..0x9F.
    const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80;
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      safe += escaped;
    } else if (c1) {
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned char>(text[++i]));
      safe += escaped;
    } else {
      safe += text[i];
    }
  }
  return safe;
}

void printLine(std::string_view text) {
  std::lock_guard guard(output().lock);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void printJsonLine(const nlohmann::ordered_json& value) {
  // dump(-1) keeps the value on one line. The replace handler substitutes invalid UTF-8 instead of
  // throwing, so a bad byte in a record cannot abort output.
  printLine(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void printError(std::string_view message) {
  Output& out = output();
  std::lock_guard guard(out.lock);
  writeErrorLine(out, "quillmark-cli: ", message);
}

void printErrorLine(std::string_view text) {
  Output& out = output();
  std::lock_guard guard(out.lock);
  writeErrorLine(out, "", text);
}

void showStatus(std::string_view line) {
  Output& out = output();
  std::lock_guard guard(out.lock);
  out.status = line;
  out.statusShown = true;
  std::fprintf(stderr, "%s%s", kClearLine, out.status.c_str());
  std::fflush(stderr);
}

void endStatus() {
  Output& out = output();
  std::lock_guard guard(out.lock);
  if (out.statusShown) std::fputc('\n', stderr);
  out.statusShown = false;
  out.status.clear();
  std::fflush(stderr);
}

void clearStatus() {
  Output& out = output();
  std::lock_guard guard(out.lock);
  if (out.statusShown) std::fputs(kClearLine, stderr);
  out.statusShown = false;
  out.status.clear();
  std::fflush(stderr);
}

void installDiagnosticsSink() {
  util::setLogSink([](const util::Diagnostic& diagnostic) { printErrorLine(diagnostic.text()); });
}

}  // namespace quillmark::cli
