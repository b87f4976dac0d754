#include "core/util/log.hpp"

#include <memory>
#include <mutex>
#include <utility>

namespace quillmark::util {
namespace {

struct SinkSlot {
  std::mutex mutex;
  std::shared_ptr<const LogSink> sink;  // guarded by mutex
};

SinkSlot& slot() {
  static SinkSlot installed;
  return installed;
}

}  // namespace

std::string Diagnostic::text() const {
  if (tag.empty()) return message;
  return "[" + tag + "] " + message;
}

LogSink setLogSink(LogSink sink) {
  auto next = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
  std::lock_guard lock(slot().mutex);
  const auto previous = std::exchange(slot().sink, std::move(next));
  return previous ? *previous : LogSink{};
}

void logDiagnostic(LogLevel level, std::string_view tag, std::string message) {
  std::shared_ptr<const LogSink> sink;
  {
    std::lock_guard lock(slot().mutex);
    sink = slot().sink;
  }
  // Called outside the lock: a slow sink (a terminal) must not hold up other threads' logging.
  if (sink) (*sink)(Diagnostic{level, std::string(tag), std::move(message)});
}

}  // namespace quillmark::util
