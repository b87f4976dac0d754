/*
 * Creates a per-test folder under the system temp directory, named with a random UUID and removed
 * recursively on destruction. Also sets an environment variable for a scope, then restores or
 * unsets it.
 */
#include "tests/support/temp_folder.hpp"

#include "core/util/uuid.hpp"

#include <cstdlib>

namespace quillmark::testing {

TempFolder::TempFolder()
    : path_(std::filesystem::temp_directory_path() / ("quillmark-test-" + util::randomUuid())) {
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    hadValue_ = true;
    oldValue_ = old;
  }
  ::setenv(name, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (hadValue_) {
    ::setenv(name_.c_str(), oldValue_.c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace quillmark::testing
