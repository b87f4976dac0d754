/*
 * Resolves a library-relative path to a file under the library root, then gives that document's
 * text either from its cache record or by extracting it again. Both public functions extract
 * through extractAndCache, which reads the file's size and time, extracts, writes the cache record
 * and only then normalises transcription PDFs. The cache therefore holds the record as extracted,
 * while the caller gets the normalised one. Viewing accepts a cached record only when size and
 * modification time still match the file; searching accepts any cached record whose relativePath
 * matches.
 */
#include "core/library/document_text_access.hpp"

#include "core/library/doc_hash.hpp"
#include "core/library/pdf_walk.hpp"
#include "core/library/transcription_pdf.hpp"
#include "core/util/error.hpp"

namespace quillmark::library {
namespace {

namespace fs = std::filesystem;

DocumentText extractAndCache(const CachePlace& place, const fs::path& file, const std::string& relativePath,
                             std::stop_token stop) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  // The time is only asked for when file_size succeeded, so one error_code covers both calls;
  // after a failed size the time is a default value and the throw below follows.
  const auto time = error ? fs::file_time_type() : fs::last_write_time(file, error);
  if (error) throw util::Error(util::ErrorKind::Io, "Could not open " + relativePath + ": " + error.message());
  PdfTextReader reader;
  DocumentText document = extractDocumentText(
      reader, {file, relativePath, static_cast<std::int64_t>(size), modificationTimeMs(time)}, std::move(stop));
  // Written before normaliseTranscriptionPdf, so the stored record is the plain extraction and
  // never carries the moved transcription page.
  writeDocumentText(place, document);
  normaliseTranscriptionPdf(document);
  return document;
}

}  // namespace

std::optional<fs::path> resolveLibraryFile(const fs::path& root, const std::string& relativePath) {
  // An empty path or one starting with '/' is refused before walking, so an absolute path can
  // never replace the root.
  if (relativePath.empty() || relativePath.front() == '/') return std::nullopt;
  fs::path file = root;
  size_t start = 0;
  // `<=` lets the step after the last slash be handled too, because find's npos is clamped to
  // size. Example: "a/b.pdf" gives "a", then "b.pdf" with start ending at 8, past size 7. A
  // trailing slash as in "a/" leaves an empty last step and returns std::nullopt.
  while (start <= relativePath.size()) {
    const size_t slash = std::min(relativePath.find('/', start), relativePath.size());
    const std::string step = relativePath.substr(start, slash - start);
    // A backslash is refused because std::filesystem treats it as a separator on Windows, which
    // would slip extra steps past this check.
    if (step.empty() || step == "." || step == ".." || step.find('\\') != std::string::npos) return std::nullopt;
    file /= step;
    start = slash + 1;
  }
  std::error_code error;
  // Any stat error counts as not a regular file, so folders and missing files both give
  // std::nullopt.
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  return file;
}

DocumentText documentTextForViewing(const CachePlace& place, const std::string& relativePath, bool force,
                                    std::stop_token stop) {
  const auto file = resolveLibraryFile(place.libraryRoot, relativePath);
  if (!file) throw util::Error(util::ErrorKind::Invalid, "Could not resolve file: " + relativePath);
  if (!force) {
    std::error_code error;
    // When file_size fails it returns static_cast<uintmax_t>(-1), but `error` stays set, so the
    // cache is skipped and extraction reports the failure.
    const auto size = static_cast<std::int64_t>(fs::file_size(*file, error));
    const auto time = error ? fs::file_time_type() : fs::last_write_time(*file, error);
    // The cache is found by the hash of the path; comparing relativePath as well refuses a record
    // stored under that hash for a different path.
    auto cached = readDocumentText(place, docHashOf(relativePath));
    if (!error && cached && cached->relativePath == relativePath && cached->size == size &&
        cached->lastModified == modificationTimeMs(time)) {
      return std::move(*cached);
    }
  }
  return extractAndCache(place, *file, relativePath, std::move(stop));
}

std::optional<DocumentText> documentTextForSearching(const CachePlace& place, const std::string& relativePath,
                                                     std::stop_token stop) {
  auto cached = readDocumentText(place, docHashOf(relativePath));
  // Size and time are not compared here, so a stale record is still returned.
  if (cached && cached->relativePath == relativePath) return cached;
  // With an empty libraryRoot there is no folder to read, so only cached records can be returned.
  const auto file = place.libraryRoot.empty() ? std::nullopt : resolveLibraryFile(place.libraryRoot, relativePath);
  if (!file) return std::nullopt;
  return extractAndCache(place, *file, relativePath, std::move(stop));
}

}  // namespace quillmark::library
