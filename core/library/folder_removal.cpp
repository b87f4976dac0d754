/*
 * Deletes a folder tree with two levels of retry. removeFolderOnce repeats remove_all over the
 * waits in storage::kDeleteAttemptWaits while the error looks transient. removeFolderPatiently
 * repeats that whole removal and then checks, before and after a growing pause, that the folder
 * really is gone.
 */
#include "core/library/folder_removal.hpp"

#include "core/storage/batch_removal.hpp"
#include "core/util/error.hpp"

#include <thread>

namespace quillmark::library {
namespace {

namespace fs = std::filesystem;

constexpr int kRemovalAttempts = 3;
constexpr std::chrono::milliseconds kCheckWaitPerAttempt{250};

// Only these errors lead to another try; any other error stops the retries at once.
bool isTransient(const std::error_code& error) {
  return error == std::errc::directory_not_empty || error == std::errc::device_or_resource_busy ||
         error == std::errc::text_file_busy;
}

bool gone(const fs::path& folder) {
  std::error_code error;
  // An error from exists counts as not gone, so an unclear state leads to another attempt rather
  // than to success.
  return !fs::exists(folder, error) && !error;
}

}  // namespace

void removeFolderOnce(const fs::path& folder) {
  std::error_code error;
  for (const auto wait : storage::kDeleteAttemptWaits) {
    // The sleep comes before each removal, so the first entry in the list delays even the first
    // try.
    std::this_thread::sleep_for(wait);
    error.clear();
    fs::remove_all(folder, error);
    // A folder that disappeared in the meantime counts as removed.
    if (!error || error == std::errc::no_such_file_or_directory) return;
    if (!isTransient(error)) break;
  }
  // Reached after a non-transient error or after the last wait; the message carries the last
  // error.
  throw util::Error(util::ErrorKind::Io, "Could not delete " + folder.string() + ": " + error.message());
}

void removeFolderPatiently(const fs::path& folder) {
  for (int attempt = 1; attempt <= kRemovalAttempts; ++attempt) {
    removeFolderOnce(folder);
    if (gone(folder)) return;
    // The pause grows with the attempt: 250, 500, then 750 ms. Only when the folder is still there
    // after the pause does the next attempt remove again.
    std::this_thread::sleep_for(kCheckWaitPerAttempt * attempt);
    if (gone(folder)) return;
  }
  throw util::Error(util::ErrorKind::Io, folder.string() + " still present after " + std::to_string(kRemovalAttempts) +
                                             " delete attempts; another tab or process may have the folder open");
}

}  // namespace quillmark::library
