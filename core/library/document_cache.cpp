/*
 * Reads and writes document text records as JSON files. Reading tries the in-library copy, then
 * the working-folder fallback. Writing tries the library folder and drops to the fallback only
 * when that write throws. readRecord refuses a record whose stored docHash differs from the one
 * asked for.
 */
#include "core/library/document_cache.hpp"

#include "core/library/doc_hash.hpp"
#include "core/library/library_json.hpp"
#include "core/library/library_paths.hpp"
#include "core/library/transcription_pdf.hpp"
#include "core/platform/json_file.hpp"
#include "core/util/error.hpp"

namespace quillmark::library {
namespace {

std::optional<DocumentText> readRecord(const std::filesystem::path& file, const std::string& docHash) {
  return readCacheRecord(file, [&](const nlohmann::ordered_json& json) -> std::optional<DocumentText> {
    auto document = json.get<DocumentText>();
    // A record stored for another docHash counts as missing, so the caller extracts the text
    // again.
    if (document.docHash != docHash) return std::nullopt;
    return document;
  });
}

void writeRecord(const std::filesystem::path& file, const DocumentText& document) {
  writeCacheJson(file, nlohmann::ordered_json(document));
}

}  // namespace

std::optional<DocumentText> readDocumentText(const CachePlace& place, const std::string& docHash) {
  // Checked before the hash is used to build a file path.
  checkDocHash(docHash);
  std::optional<DocumentText> document;
  // An empty libraryRoot skips the in-library copy and reads only the fallback.
  if (!place.libraryRoot.empty()) document = readRecord(documentCacheFile(place.libraryRoot, docHash), docHash);
  if (!document) document = readRecord(fallbackDocumentFile(place.workingFolder, place.libraryId, docHash), docHash);
  if (document) normaliseTranscriptionPdf(*document);
  return document;
}

void writeDocumentText(const CachePlace& place, const DocumentText& document, const LibraryLog& log) {
  checkDocHash(document.docHash);
  // With no library root the fallback is written directly and no warning is logged.
  if (place.libraryRoot.empty()) {
    writeRecord(fallbackDocumentFile(place.workingFolder, place.libraryId, document.docHash), document);
    return;
  }
  try {
    writeRecord(documentCacheFile(place.libraryRoot, document.docHash), document);
    return;
  } catch (const util::Error& error) {
    tell(log, processing::warning(std::string("In-library cache write failed; falling back to working dir: ") +
                                  error.what()));
  }
  // A failure here is not caught and reaches the caller as the Io error.
  writeRecord(fallbackDocumentFile(place.workingFolder, place.libraryId, document.docHash), document);
}

}  // namespace quillmark::library
