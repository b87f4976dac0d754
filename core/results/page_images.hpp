#pragma once
// The image of each exported page: the full-resolution page from the source folder when it is
// there, else the thumbnail saved with the page. PDFs are opened once per export each.

#include "core/images/source_page.hpp"
#include "core/storage/records.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::results {

class PageImages {
public:
  explicit PageImages(std::optional<std::filesystem::path> sourceFolder);

  // Image file bytes (JPEG, PNG...), or nothing when neither the source nor the thumbnail
  // gives one; each failure is logged through util/log. Throws CancelledError when `stop` fired.
  std::optional<std::string> load(const storage::TranscriptionRecord& record, std::stop_token stop);

  // The thumbnail alone, for a source image that could not be embedded.
  std::optional<std::string> thumbnail(const storage::TranscriptionRecord& record);

private:
  std::optional<std::string> fromSource(const storage::TranscriptionRecord& record, std::stop_token stop);

  std::optional<std::filesystem::path> sourceFolder_;
  // The folder is listed once per export, not once per page.
  std::optional<std::map<std::string, std::filesystem::path>> sourceFiles_;
  std::map<std::string, images::SourcePageLoader> loaders_;
};

}  // namespace quillmark::results
