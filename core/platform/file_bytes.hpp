#pragma once
// Reading a whole file into a buffer the caller keeps and reuses. Scanning many files through
// one buffer per thread costs a copy but no page faults; mapping each file measured about twice
// the CPU time (page tables set up and torn down for every file).

#include <filesystem>
#include <string>

namespace quillmark::platform {

// A file read front to back, piece by piece, so a large one never has to fit in memory.
class FileReader {
public:
  // Throws util::Error (Io) "{path}: {reason}" when the file cannot be opened, a folder
  // included ("Is a directory").
  explicit FileReader(const std::filesystem::path& path);
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();

  // Up to `capacity` bytes into `into`; 0 at the end. Throws util::Error (Io) on a read error.
  std::size_t read(char* into, std::size_t capacity);
  // The size of a regular file when it was opened; 0 for a pipe or a special file.
  std::size_t size() const { return size_; }

private:
  std::filesystem::path path_;
  int fd_;
  std::size_t size_ = 0;
};

// Replaces the contents of `bytes` with the file's. Pipes and special files are read to their
// end. Throws util::Error (Io) "{path}: {reason}" when the file cannot be opened or read, a
// folder included ("Is a directory").
void readFileInto(const std::filesystem::path& path, std::string& bytes);

// Documents are read from regular files only: opening a pipe would wait for a writer that
// never comes, and a device such as /dev/zero never ends. Follows links. Throws util::Error
// (Invalid) "{file name} is not a regular file" for anything else, (Io) "{path}: {reason}"
// when it cannot be looked at (missing, a link loop).
void requireRegularFile(const std::filesystem::path& path);

}  // namespace quillmark::platform
