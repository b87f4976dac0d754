#include "core/storage/page_texts.hpp"

#include "core/storage/damaged_records.hpp"
#include "core/storage/layout.hpp"
#include "core/util/natural_order.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace quillmark::storage {
namespace {

bool isPictureKey(const Json& key) {
  return key.is_string() && (key.get_ref<const std::string&>() == "thumbnail" ||
                             key.get_ref<const std::string&>() == "positions");
}

std::optional<TranscriptionRecord> readPageText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // Returning false for a top-level key drops that key and its value while parsing.
  const auto dropPictures = [](int depth, Json::parse_event_t event, Json& parsed) {
    return !(depth == 1 && event == Json::parse_event_t::key && isPictureKey(parsed));
  };
  const Json json = Json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
                                dropPictures, false);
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

std::vector<TranscriptionRecord> loadPageTexts(const std::filesystem::path& batchFolder) {
  std::vector<TranscriptionRecord> records;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(batchFolder / kTranscriptionsFolderName, error)) {
    if (entry.path().extension() != kJsonExtension || isKeptDamagedRecord(entry.path())) continue;
    if (auto record = readPageText(entry.path())) records.push_back(std::move(*record));
  }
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
