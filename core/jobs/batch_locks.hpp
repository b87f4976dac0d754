#pragma once
// The locks of provider batch jobs, shared by every window and by quillmark-cli:
// - "quillmark-send-{name}" (a named lock): one send at a time uses the network for batch jobs
//   ("transcription" for transcription batches);
// - the batch's run lock (storage/batch_lock, in the batch folder): held for the whole send of
//   one batch and for each import, so nobody imports or finalizes a batch whose jobs are still
//   being added, two pollers never import the same results at once, and neither a resume nor a
//   deletion runs meanwhile. Each change of the manifest is also one locked read-modify-write,
//   so a rename made during a send or an import is kept.

#include "core/platform/named_lock.hpp"

#include <string>

namespace quillmark::jobs {

inline constexpr const char* kTranscriptionSendName = "transcription";

std::string sendLockName(const std::string& name);

}  // namespace quillmark::jobs
