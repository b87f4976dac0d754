/*
 * Finds the running executable through the /proc/self/exe link, then execs the named program from
 * that same folder.
 */
#include "core/platform/sibling_program.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace quillmark::platform {

std::string replaceWithSiblingProgram(std::string_view name, char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "cannot find the running program: " + error.message();
  const std::filesystem::path sibling = self.parent_path() / name;
  ::execv(sibling.c_str(), argv);
  // execv comes back only when it failed, so errno still holds the reason here.
  return "cannot start " + sibling.string() + ": " + std::strerror(errno);
}

}  // namespace quillmark::platform
