#pragma once
// Batch ids and default batch names, both from the local date and time.

#include <chrono>
#include <string>

namespace quillmark::storage {

// "batch-YYYY-MM-DD-HHMMSS-xxxxxx": local date and time, then six random base-36 characters
// so two batches started in the same second still get their own folders.
std::string makeBatchId(std::chrono::system_clock::time_point now);

// "Batch {date} {time}" in the user's locale format (ICU's default locale and time zone).
std::string defaultBatchName(std::chrono::system_clock::time_point now);

}  // namespace quillmark::storage
