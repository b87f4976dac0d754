#include "core/jobs/batch_locks.hpp"

namespace quillmark::jobs {

std::string sendLockName(const std::string& name) { return "quillmark-send-" + name; }
std::string sendingLockName(const std::string& batchId) { return "quillmark-sending-" + batchId; }
std::string importLockName(const std::string& batchId) { return "quillmark-import-" + batchId; }

bool isBeingSent(const std::string& batchId) {
  return platform::NamedLocks::shared().isHeld(sendingLockName(batchId));
}

}  // namespace quillmark::jobs
