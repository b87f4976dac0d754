#pragma once
// Where a library's clean-ups are kept and how their files are named: one file per page,
// "{docHash}_p{page}.json", in the library folder's QUILLMARK_CACHE/cleanups/ and, where that
// could not be written, in the working folder's library/{id}/cleanups/. Hashes are written in
// lower case and read in either case (earlier versions wrote either).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::cleanup {

struct CleanupPlaces {
  std::optional<std::filesystem::path> inLibrary;  // QUILLMARK_CACHE/cleanups of a granted library folder
  std::filesystem::path fallback;                  // library/{id}/cleanups in the working folder
};

struct CleanupFileName {
  std::string docHash;  // lower case
  int pageNumber = 0;
};

// "{docHash}_p{page}.json" with the hash in lower case. Throws util::Error (Invalid) for a hash
// that is not hexadecimal or a page below 1: such a name could reach outside the folder.
std::string cleanupFileName(std::string_view docHash, int pageNumber);

// The hash (lower-cased) and page of a name "{hex digits}_p{digits}.json" in either case.
std::optional<CleanupFileName> parseCleanupFileName(std::string_view name);

// The places to look in, in-library first.
std::vector<std::filesystem::path> readPlaces(const CleanupPlaces& places);

}  // namespace quillmark::cleanup
