#pragma once
// Which files the queue accepts: JPEG and PNG images and PDFs, by extension in any letter case.

#include <optional>
#include <string_view>

namespace quillmark::images {

enum class FileKind { Image, Pdf };

// "image" or "pdf", as a QueueFile's `type`.
const char* fileKindName(FileKind kind);

// From the text after the last dot, compared in lower case; nothing for any other extension
// or a name without a dot.
std::optional<FileKind> classifyFileName(std::string_view name);

// The media type of an accepted file, for data URLs.
const char* mediaTypeOf(std::string_view name);

}  // namespace quillmark::images
