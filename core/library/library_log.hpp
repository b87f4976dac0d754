#pragma once
// What library operations tell the user: lines for the window's Activity Log (the desktop app)
// or stderr (quillmark-cli). May be called from worker threads; an empty log drops the lines.

#include "core/processing/log_entry.hpp"

#include <functional>

namespace quillmark::library {

using LibraryLog = std::function<void(const processing::LogEntry&)>;

inline void tell(const LibraryLog& log, processing::LogEntry entry) {
  if (log) log(entry);
}

}  // namespace quillmark::library
