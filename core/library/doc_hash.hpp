#pragma once
// `docHash`: names a library document by its place, not its content. A file moved or renamed
// becomes a new document; a file rewritten in place keeps its hash.

#include <string>

namespace quillmark::library {

// Lower-case hexadecimal SHA-1 of the relative path (UTF-8, forward slashes), 40 characters.
std::string docHashOf(const std::string& relativePath);

// Doc hashes become file names: anything but 40 lower-case hex digits is refused with
// util::Error (Invalid).
void checkDocHash(const std::string& docHash);

}  // namespace quillmark::library
