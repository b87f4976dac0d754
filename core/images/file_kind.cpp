/*
 * Classifies a file name by its extension, lowered with std::tolower, into an accepted kind or a
 * media type. Both functions share lowerExtension, so "Scan.JPG" counts as an image with type
 * image/jpeg.
 */
#include "core/images/file_kind.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace quillmark::images {
namespace {

// Only text after the last dot counts, so "page.tar.pdf" gives "pdf"; a trailing dot gives an
// empty extension, which nothing accepts.
std::string lowerExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

// Any kind other than Pdf is reported as "image".
const char* fileKindName(FileKind kind) { return kind == FileKind::Pdf ? "pdf" : "image"; }

std::optional<FileKind> classifyFileName(std::string_view name) {
  const std::string extension = lowerExtension(name);
  if (extension == "jpg" || extension == "jpeg" || extension == "png") return FileKind::Image;
  if (extension == "pdf") return FileKind::Pdf;
  return std::nullopt;
}

const char* mediaTypeOf(std::string_view name) {
  const std::string extension = lowerExtension(name);
  if (extension == "png") return "image/png";
  if (extension == "pdf") return "application/pdf";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  return "application/octet-stream";
}

}  // namespace quillmark::images
