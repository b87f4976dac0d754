#pragma once
// Running a program installed beside the running executable in place of this process.

#include <string>
#include <string_view>

namespace quillmark::platform {

// Replaces this process with the program `name` from the running executable's folder, passing
// `argv` (null-terminated) unchanged: same arguments, environment, standard streams, and its
// exit status becomes ours. Returns only when that cannot be done, with the reason as a message.
std::string replaceWithSiblingProgram(std::string_view name, char** argv);

}  // namespace quillmark::platform
