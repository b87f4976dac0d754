#include "cli/output.hpp"

#include <cstdio>
#include <mutex>

namespace quillmark::cli {
namespace {
std::mutex& outputLock() {
  static std::mutex lock;
  return lock;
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
  std::lock_guard guard(outputLock());
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void printJsonLine(const nlohmann::ordered_json& value) {
  printLine(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void printError(std::string_view message) {
  std::lock_guard guard(outputLock());
  const std::string safe = terminalSafe(message);
  std::fprintf(stderr, "quillmark-cli: %s\n", safe.c_str());
  std::fflush(stderr);
}

}  // namespace quillmark::cli
