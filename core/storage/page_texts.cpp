#include "core/storage/page_texts.hpp"

#include "core/storage/damaged_records.hpp"
#include "core/platform/file_bytes.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"
#include "core/util/natural_order.hpp"

#include <algorithm>
#include <string_view>

namespace quillmark::storage {
namespace {

bool isPictureKey(const Json& key) {
  return key.is_string() && (key.get_ref<const std::string&>() == "thumbnail" ||
                             key.get_ref<const std::string&>() == "positions");
}

std::size_t skipSpace(const std::string& json, std::size_t at) {
  while (at < json.size() && (json[at] == ' ' || json[at] == '\n' || json[at] == '\r' || json[at] == '\t')) ++at;
  return at;
}

// Empties the thumbnails' strings before parsing, which would otherwise walk every byte of the
// picture only to drop it. `"thumbnail"` followed by a colon can only be a key: inside a
// string every quote is escaped. A data URL holds no quote and no
// backslash, so its string ends at the next quote; a value holding a backslash is left whole
// for the parser.
void emptyThumbnails(std::string& json) {
  static constexpr std::string_view kKey = "\"thumbnail\"";
  for (std::size_t at = json.find(kKey); at != std::string::npos; at = json.find(kKey, at)) {
    std::size_t value = skipSpace(json, at + kKey.size());
    at += kKey.size();
    if (value >= json.size() || json[value] != ':') continue;
    value = skipSpace(json, value + 1);
    if (value >= json.size() || json[value] != '"') continue;
    const std::size_t end = json.find('"', value + 1);
    if (end == std::string::npos) return;
    if (std::find(json.begin() + value + 1, json.begin() + end, '\\') != json.begin() + end) continue;
    json.erase(value + 1, end - value - 1);
    at = value + 2;
  }
}

std::optional<TranscriptionRecord> readPageText(const std::filesystem::path& file, std::string& bytes) {
  try {
    platform::readFileInto(file, bytes);
  } catch (const util::Error&) {
    return std::nullopt;  // unreadable, as for loadTranscriptions
  }
  emptyThumbnails(bytes);
  // Returning false for a top-level key drops that key and its value while parsing.
  const auto dropPictures = [](int depth, Json::parse_event_t event, Json& parsed) {
    return !(depth == 1 && event == Json::parse_event_t::key && isPictureKey(parsed));
  };
  const Json json = Json::parse(bytes, dropPictures, false);
  if (!json.is_object()) return std::nullopt;
  try {
    auto record = json.get<TranscriptionRecord>();
    if (record.fileId.empty()) record.fileId = file.stem().string();
    return record;
  } catch (const std::exception&) {
    return std::nullopt;  // a record of the wrong shape is unreadable, as for loadTranscriptions
  }
}

}  // namespace

void forEachPageText(const std::filesystem::path& batchFolder, const std::function<void(TranscriptionRecord&&)>& take) {
  std::string bytes;  // one buffer for every record
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(batchFolder / kTranscriptionsFolderName, error)) {
    if (entry.path().extension() != kJsonExtension || isKeptDamagedRecord(entry.path())) continue;
    if (auto record = readPageText(entry.path(), bytes)) take(std::move(*record));
  }
}

std::vector<TranscriptionRecord> loadPageTexts(const std::filesystem::path& batchFolder) {
  std::vector<TranscriptionRecord> records;
  forEachPageText(batchFolder, [&](TranscriptionRecord&& record) { records.push_back(std::move(record)); });
  sortForDisplay(records);
  return records;
}

void sortForDisplay(std::vector<TranscriptionRecord>& records) {
  const util::NaturalOrder order;
  // Page numbers order the pages of one PDF only: compared across documents they would
  // interleave two PDFs page by page.
  std::stable_sort(records.begin(), records.end(), [&](const auto& a, const auto& b) {
    if (a.pageNumber && b.pageNumber && a.parentFileName == b.parentFileName) return *a.pageNumber < *b.pageNumber;
    return order.less(a.fileName, b.fileName);
  });
}

}  // namespace quillmark::storage
