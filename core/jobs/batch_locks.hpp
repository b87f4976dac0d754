#pragma once
// The named locks of provider batch jobs, shared by every window and by quillmark-cli:
// - "quillmark-send-{name}": one send at a time uses the network for batch jobs ("transcription"
//   for transcription batches);
// - "quillmark-sending-{batch id}": held for the whole send of one batch, so no window or
//   process imports or finalizes a batch whose jobs are still being added;
// - "quillmark-import-{batch id}": held while a batch is imported, so two pollers never
//   read-modify-write its manifest at once.

#include "core/platform/named_lock.hpp"

#include <string>

namespace quillmark::jobs {

inline constexpr const char* kTranscriptionSendName = "transcription";

std::string sendLockName(const std::string& name);
std::string sendingLockName(const std::string& batchId);
std::string importLockName(const std::string& batchId);

// Whether a window or process is sending `batchId` right now.
bool isBeingSent(const std::string& batchId);

}  // namespace quillmark::jobs
