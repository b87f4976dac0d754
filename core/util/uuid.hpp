#pragma once

#include <string>

namespace quillmark::util {

// A random (version 4) UUID in lower-case hyphenated form, from the system's CSPRNG.
std::string randomUuid();

}  // namespace quillmark::util
