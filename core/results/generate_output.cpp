/*
 * Produces one export file. It checks the request, creates the target folder, removes stale
 * partial files, writes the chosen format into a partial file beside the final name, and then
 * moves that file to a free name. PAGE XML can leave out pages; when it leaves out every page, no
 * file is named. loadExportVersions gathers the versions of each page so the writers can include
 * them.
 */
#include "core/results/generate_output.hpp"

#include "core/results/page_xml_export.hpp"
#include "core/results/pdf_exports.hpp"
#include "core/results/stale_partials.hpp"
#include "core/results/text_exports.hpp"
#include "core/results/zip_writer.hpp"
#include "core/platform/atomic_file.hpp"
#include "core/platform/free_file_name.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/versions.hpp"
#include "core/util/error.hpp"

namespace quillmark::results {
namespace {

namespace fs = std::filesystem;

void writeTxtZip(const fs::path& path, const ExportRequest& request, const VersionsMap* versions) {
  // All names are computed up front, so entry i gets names[i], unique within the ZIP regardless of
  // case.
  const std::vector<std::string> names = uniqueBaseNames(request.records);
  ZipWriter zip(path);
  for (size_t i = 0; i < request.records.size(); ++i) {
    zip.add(names[i] + ".txt", txtZipEntry(request.records[i], versions));
  }
  // A throw from close, like any other throw while writing, reaches generateOutput's catch, which
  // removes the partial file.
  zip.close();
}

// Writes the format into `path`; false when nothing was produced (PAGE XML without sizes).
bool writeFormat(const fs::path& path, const ExportRequest& request, ExportResult& result, std::stop_token stop) {
  // The writers take a pointer, which is null when the request has no versions.
  const VersionsMap* versions = request.versions ? &*request.versions : nullptr;
  switch (request.format) {
    case ExportFormat::Pdf: generatePdf(path, request.records, request.settings, versions, stop); break;
    case ExportFormat::PdfWithImages:
      generatePdfWithImages(path, request.records, request.sourceFolder, request.settings, versions, stop);
      break;
    case ExportFormat::Csv: platform::writeFileAtomic(path, generateCsv(request.records, versions)); break;
    case ExportFormat::Txt: platform::writeFileAtomic(path, generateTxt(request.records, versions)); break;
    case ExportFormat::TxtZip: writeTxtZip(path, request, versions); break;
    case ExportFormat::PageXml:
      // sourceFolder is dereferenced without a check because checkRequest has already rejected
      // PAGE XML requests that lack it.
      result.leftOut = generatePageXmlZip(path, request.records, sourcePageSizer(*request.sourceFolder), versions,
                                          storage::formatIsoTime(request.time));
      // True when at least one record made it into the ZIP: with 3 records and 3 left out, the
      // result is false and generateOutput returns before naming a file.
      return result.leftOut.size() < request.records.size();
  }
  return true;
}

void checkRequest(const ExportRequest& request) {
  // Rejected before any folder is created, so an empty request leaves nothing on disk.
  if (request.records.empty()) {
    throw util::Error(util::ErrorKind::Invalid, "This batch has no transcriptions to export");
  }
  if (request.format == ExportFormat::PageXml && !request.sourceFolder) {
    throw util::Error(util::ErrorKind::Invalid, kPageXmlNeedsSource);
  }
}

}  // namespace

ExportResult generateOutput(const ExportRequest& request, const fs::path& targetFolder, std::stop_token stop) {
  checkRequest(request);
  std::error_code error;
  // The error_code overload treats an existing folder as success; any real failure becomes an Io
  // error naming the folder.
  fs::create_directories(targetFolder, error);
  if (error) throw util::Error(util::ErrorKind::Io, "Could not create " + targetFolder.string() + ": " + error.message());
  // Runs before this export's partial file exists, so it cannot remove the file about to be
  // written.
  removeStalePartials(targetFolder);
  const std::string name = outputFileName(request.format, request.batchName, request.time);
  // Written beside the final name and moved there when complete, so a failed or cancelled
  // export never leaves a half-written file under the name; an earlier export of the same name
  // (the same minute) keeps its file and this one takes the next free name.
  const fs::path partial = targetFolder / (name + kPartialSuffix);
  ExportResult result;
  try {
    if (!writeFormat(partial, request, result, stop)) return result;
    result.path = platform::moveToFreeName(partial, targetFolder, name);
  } catch (...) {
    // Removal reports into an error_code, so a failed cleanup cannot replace the exception being
    // rethrown.
    fs::remove(partial, error);
    throw;
  }
  return result;
}

VersionsMap loadExportVersions(const fs::path& batchFolder, const std::vector<storage::TranscriptionRecord>& records) {
  VersionsMap versions;
  for (const auto& record : records) {
    // Only pages that have versions get an entry, as VersionsMap expects.
    auto list = storage::listVersions(batchFolder, record.fileId);
    if (!list.empty()) versions.emplace(record.fileId, std::move(list));
  }
  return versions;
}

}  // namespace quillmark::results
