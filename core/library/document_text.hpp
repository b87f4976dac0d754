#pragma once
// The cached text of one library PDF, `QUILLMARK_CACHE/cache/{docHash}.json`.

#include "core/library/pdf_text_reader.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::library {

inline constexpr const char* kTranscriptionTextSource = "transcription";

struct PageText {
  int pageNumber = 0;  // 1-based
  double viewportWidth = 0;   // points at scale 1
  double viewportHeight = 0;
  std::string text;
  // "transcription" only on the page a two-part transcription PDF's text was moved to when
  // read; never stored.
  std::optional<std::string> textSource;
};

struct DocumentText {
  std::string docHash;
  std::string fileName;
  std::string relativePath;
  std::int64_t size = 0;
  std::int64_t lastModified = 0;  // ms since the epoch
  std::string extractedAt;        // ISO time
  std::vector<PageText> pages;
};

// The file a record is made from: its place in the library and its stats at extraction.
struct LibraryFile {
  std::filesystem::path path;
  std::string relativePath;
  std::int64_t size = 0;
  std::int64_t lastModified = 0;
};

// Extracts the file with `reader` into a record with `extractedAt` now. Throws as
// PdfTextReader::read does.
DocumentText extractDocumentText(PdfTextReader& reader, const LibraryFile& file, std::stop_token stop = {});

// Whether the text is empty or only white space.
bool isBlankText(const std::string& text);

void to_json(nlohmann::ordered_json& json, const PageText& page);
void from_json(const nlohmann::ordered_json& json, PageText& page);
void to_json(nlohmann::ordered_json& json, const DocumentText& document);
// Throws nlohmann::json::exception for a record without its fields.
void from_json(const nlohmann::ordered_json& json, DocumentText& document);

}  // namespace quillmark::library
