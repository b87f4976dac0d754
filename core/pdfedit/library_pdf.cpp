/*
 * Locates a library PDF that may be edited and names its backup beside it. writableLibraryPdf
 * checks the relative path, asks the library's access records for a folder granted read-write,
 * resolves the file inside that folder, and returns the path, the backup path from backupPathOf
 * and the file name.
 */
#include "core/pdfedit/library_pdf.hpp"

#include "core/library/document_text_access.hpp"
#include "core/library/library_access.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <cctype>

namespace quillmark::pdfedit {
namespace {

constexpr std::string_view kPdfExtension = ".pdf";
constexpr std::string_view kBackupSuffix = ".bak.pdf";

bool endsWithPdf(const std::string& name) {
  if (name.size() < kPdfExtension.size()) return false;
  // Compares the last four characters with ".pdf" after lowering them, so "Scan.PDF" matches;
  // names shorter than four characters were refused just above.
  return std::equal(kPdfExtension.begin(), kPdfExtension.end(), name.end() - static_cast<long>(kPdfExtension.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::string withoutPdfExtension(const std::string& name) {
  return endsWithPdf(name) ? name.substr(0, name.size() - kPdfExtension.size()) : name;
}

std::filesystem::path backupPathOf(const std::filesystem::path& pdf) {
  // For "/lib/Scan.PDF" this gives "/lib/Scan.bak.pdf"; a name without .pdf keeps all of it, so
  // "notes" gives "notes.bak.pdf".
  return pdf.parent_path() / (withoutPdfExtension(pdf.filename().string()) + std::string(kBackupSuffix));
}

LibraryPdf writableLibraryPdf(const library::LibraryContext& context, const std::string& libraryId,
                              const std::string& relativePath, const std::string& deniedMessage) {
  // An empty path or one made only of slashes is refused before any database lookup.
  const bool hasPart = std::any_of(relativePath.begin(), relativePath.end(), [](char c) { return c != '/'; });
  if (!hasPart) throw util::Error(util::ErrorKind::Invalid, "Empty relative path");
  const auto root = library::LibraryAccess(context.database).grantedFolder(libraryId, storage::FolderMode::ReadWrite);
  if (!root) throw util::Error(util::ErrorKind::Io, deniedMessage);
  const auto path = library::resolveLibraryFile(*root, relativePath);
  if (!path) throw util::Error(util::ErrorKind::Invalid, "Could not resolve file: " + relativePath);
  return {*path, backupPathOf(*path), path->filename().string()};
}

}  // namespace quillmark::pdfedit
