/*
 * Wraps a libzip archive handle. Entries are queued with add or addFile, and libzip reads their
 * bytes only in close(), which writes the file. add keeps each content string in contents_ until
 * then; a deque keeps element addresses stable as more are appended, so earlier buffers stay
 * valid.
 */
#include "core/results/zip_writer.hpp"

#include "core/util/error.hpp"

#include <zip.h>

namespace quillmark::results {

ZipWriter::ZipWriter(const std::filesystem::path& path) : path_(path) {
  int error = 0;
  // zip_open reports failure only as an integer code, so it is turned into a zip_error_t to get a
  // readable message.
  archive_ = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive_) {
    zip_error_t details;
    zip_error_init_with_code(&details, error);
    const std::string message = zip_error_strerror(&details);
    zip_error_fini(&details);
    throw util::Error(util::ErrorKind::Io, "Could not create " + path.filename().string() + ": " + message);
  }
}

ZipWriter::~ZipWriter() {
  if (archive_) zip_discard(archive_);
}

void ZipWriter::fail(const std::string& what) {
  throw util::Error(util::ErrorKind::Io,
                    "Could not write " + path_.filename().string() + " (" + what + "): " + zip_strerror(archive_));
}

void ZipWriter::add(const std::string& name, std::string content) {
  const std::string& kept = contents_.emplace_back(std::move(content));
  addSource(name, zip_source_buffer(archive_, kept.data(), kept.size(), 0));
}

void ZipWriter::addFile(const std::string& name, const std::filesystem::path& file) {
  constexpr zip_int64_t kWholeFile = -1;
  addSource(name, zip_source_file(archive_, file.string().c_str(), 0, kWholeFile));
}

void ZipWriter::addSource(const std::string& name, zip_source* source) {
  if (!source) fail(name);
  const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // When zip_file_add fails, the source is still ours to free; on success the archive owns it.
    zip_source_free(source);
    fail(name);
  }
  if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) fail(name);
}

void ZipWriter::close() {
  if (!archive_) return;
  if (zip_close(archive_) != 0) {
    const std::string message = zip_strerror(archive_);
    // Discarded and nulled here so the destructor does not discard the same handle a second time.
    zip_discard(archive_);
    archive_ = nullptr;
    throw util::Error(util::ErrorKind::Io, "Could not write " + path_.filename().string() + ": " + message);
  }
  archive_ = nullptr;
  // After a successful write, entryCount() reports 0.
  contents_.clear();
}

}  // namespace quillmark::results
