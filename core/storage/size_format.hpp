#pragma once

#include <cstdint>
#include <string>

namespace quillmark::storage {

// "0 B", else the largest of B, KB, MB, GB (powers of 1024) not above the size, one decimal
// with a trailing ".0" dropped: 1536 → "1.5 KB", 2097152 → "2 MB".
std::string formatStorageSize(std::uintmax_t bytes);

}  // namespace quillmark::storage
