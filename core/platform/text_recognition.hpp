#pragma once
// Recognising the words on a page image, with exact word boxes for line positions. On Linux
// this is Tesseract (one engine per call, so calls on several threads at once share nothing);
// a Windows build puts the system's recognition behind the same interface.
//
// Errors are util::Error: "DataError: the page image could not be read" for text that is not
// base64 or bytes that are no image, "NotSupportedError: no text recognition language is
// installed" when the engine has no language data.

#include "core/platform/ocr_lines.hpp"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace quillmark::platform {

class TextRecognizer {
public:
  virtual ~TextRecognizer() = default;

  // The words of an image file's bytes (JPEG, PNG, ...), numbered by line in reading order;
  // empty for a page without text.
  virtual std::vector<WordRecord> recognizeImage(std::string_view imageBytes) const = 0;

  // The same for standard base64 of the file, as the page sends it.
  std::vector<WordRecord> recognizeBase64(std::string_view imageBase64) const;
};

// Tesseract with the installed language data: the languages named in QUILLMARK_OCR_LANGUAGES
// ("deu+eng"), else English, else the first installed language. Data is looked for in
// TESSDATA_PREFIX, else Debian's tessdata folder.
const TextRecognizer& systemTextRecognizer();

// [{text, box: [left, top, right, bottom], line}, ...]; numbers that are not finite are null.
nlohmann::ordered_json wordRecordsToJson(const std::vector<WordRecord>& words);

}  // namespace quillmark::platform
