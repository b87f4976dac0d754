/*
 * Prefixes the name, so "transcription" gives "quillmark-send-transcription".
 */
#include "core/jobs/batch_locks.hpp"

namespace quillmark::jobs {

std::string sendLockName(const std::string& name) { return "quillmark-send-" + name; }

}  // namespace quillmark::jobs
