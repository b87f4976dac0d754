#pragma once
// A ZIP file written through libzip: entries stored without compression, names marked UTF-8,
// ZIP64 records where sizes need them. Nothing is on disk under the final name until close().

#include <deque>
#include <filesystem>
#include <string>

struct zip;
struct zip_source;

namespace quillmark::results {

class ZipWriter {
public:
  // Creates or truncates the file. Throws util::Error (Io).
  explicit ZipWriter(const std::filesystem::path& path);
  ~ZipWriter();  // discards an unclosed archive
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Throws util::Error (Io) when libzip refuses the entry (for example a repeated name).
  void add(const std::string& name, std::string content);

  // An entry whose bytes libzip reads from `file` when the archive is closed, so large entries
  // never wait in memory; the file must stay until then. Throws util::Error (Io).
  void addFile(const std::string& name, const std::filesystem::path& file);

  // Writes the archive. Throws util::Error (Io).
  void close();

  size_t entryCount() const { return contents_.size(); }

private:
  [[noreturn]] void fail(const std::string& what);
  void addSource(const std::string& name, zip_source* source);

  std::filesystem::path path_;
  zip* archive_ = nullptr;
  // libzip reads entry data only when the archive is closed, so it lives here until then.
  std::deque<std::string> contents_;
};

}  // namespace quillmark::results
