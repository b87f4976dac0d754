/*
 * Builds a DocumentText from one PDF read and converts records to and from JSON.
 * extractDocumentText fills the identity fields from the LibraryFile and the pages from the
 * reader. The to_json and from_json pairs are the functions nlohmann finds by argument-dependent
 * lookup for json.get<DocumentText>() and ordered_json(document). PageText's textSource is written
 * out when set but always reset on reading.
 */
#include "core/library/document_text.hpp"

#include "core/library/doc_hash.hpp"
#include "core/storage/iso_time.hpp"

#include <algorithm>

namespace quillmark::library {

DocumentText extractDocumentText(PdfTextReader& reader, const LibraryFile& file, std::stop_token stop) {
  DocumentText document;
  document.docHash = docHashOf(file.relativePath);
  document.relativePath = file.relativePath;
  const auto slash = file.relativePath.rfind('/');
  // "letters/1901/a.pdf" gives "a.pdf"; a path with no slash is used whole.
  document.fileName = slash == std::string::npos ? file.relativePath : file.relativePath.substr(slash + 1);
  document.size = file.size;
  document.lastModified = file.lastModified;
  for (ExtractedPage& page : reader.read(file.path, false, std::move(stop))) {
    // Extracted pages carry no textSource, so it is left out of their JSON.
    document.pages.push_back(PageText{page.pageNumber, page.width, page.height, std::move(page.text), std::nullopt});
  }
  // Stamped after every page is read.
  document.extractedAt = storage::nowIso();
  return document;
}

bool isBlankText(const std::string& text) {
  // An empty string counts as blank. Only the six ASCII whitespace characters count, so any other
  // character makes the text non-blank.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v';
  });
}

void to_json(nlohmann::ordered_json& json, const PageText& page) {
  json = nlohmann::ordered_json{{"pageNumber", page.pageNumber},
                                {"viewportWidth", page.viewportWidth},
                                {"viewportHeight", page.viewportHeight},
                                {"text", page.text}};
  if (page.textSource) json["textSource"] = *page.textSource;
}

void from_json(const nlohmann::ordered_json& json, PageText& page) {
  page.pageNumber = json.at("pageNumber").get<int>();
  // Page sizes may be missing from a record and then read as 0.
  page.viewportWidth = json.value("viewportWidth", 0.0);
  page.viewportHeight = json.value("viewportHeight", 0.0);
  page.text = json.at("text").get<std::string>();
  // Any stored textSource is ignored, so a record read back never carries one.
  page.textSource.reset();
}

void to_json(nlohmann::ordered_json& json, const DocumentText& document) {
  json = nlohmann::ordered_json{{"docHash", document.docHash},
                                {"fileName", document.fileName},
                                {"relativePath", document.relativePath},
                                {"size", document.size},
                                {"lastModified", document.lastModified},
                                {"extractedAt", document.extractedAt},
                                {"pages", document.pages}};
}

void from_json(const nlohmann::ordered_json& json, DocumentText& document) {
  document.docHash = json.at("docHash").get<std::string>();
  // fileName and extractedAt may be missing and become empty. The other fields are required, and
  // at() throws when one is absent.
  document.fileName = json.value("fileName", "");
  document.relativePath = json.at("relativePath").get<std::string>();
  document.size = json.at("size").get<std::int64_t>();
  document.lastModified = json.at("lastModified").get<std::int64_t>();
  document.extractedAt = json.value("extractedAt", "");
  document.pages = json.at("pages").get<std::vector<PageText>>();
}

}  // namespace quillmark::library
