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
  std::fprintf(stderr, "quillmark-cli: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
}

}  // namespace quillmark::cli
