/*
 * Writes the PAGE XML export as a ZIP holding one document per page, and keeps only the pages
 * whose image size can be found. SourceSizes reads that size from the source folder, listing the
 * folder once and reading each PDF's page sizes once. generatePageXmlZip asks it for each record
 * and returns the names of the pages left out, which pageXmlLeftOutMessage turns into the user's
 * message.
 */
#include "core/results/page_xml_export.hpp"

#include "core/images/pdf_context.hpp"
#include "core/results/pdf_page_image.hpp"
#include "core/results/export_names.hpp"
#include "core/results/zip_writer.hpp"

#include <fstream>
#include <map>
#include <memory>

namespace quillmark::results {
namespace {

namespace fs = std::filesystem;

// Case-insensitive, so "Scan.PDF" counts as a PDF, while a name shorter than ".pdf" never does.
bool endsWithPdf(const std::string& name) {
  if (name.size() < 4) return false;
  std::string extension = name.substr(name.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".pdf";
}

// An upright JPEG's size comes from its header; other images are decoded as they are shown.
std::optional<images::PageSize> imageFileSize(const images::PdfContext& context, const fs::path& path) {
  // Opened at the end so that tellg gives the file's length, and the whole file is then read in
  // one call.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  std::string bytes(static_cast<size_t>(file.tellg()), '\0');
  file.seekg(0);
  if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return embeddedSize(context.get(), bytes);
}

class SourceSizes {
public:
  explicit SourceSizes(fs::path folder) : folder_(std::move(folder)) {}

  std::optional<images::PageSize> operator()(const storage::TranscriptionRecord& record) {
    if (!record.sourceFileName) return std::nullopt;
    const auto path = topLevelFile(*record.sourceFileName);
    if (!path) return std::nullopt;
    try {
      // A name ending in .pdf but without a page number is read as an image file.
      const auto size = record.pageNumber && endsWithPdf(*record.sourceFileName)
                            ? pdfPageSize(*path, *record.pageNumber)
                            : imageFileSize(context_, *path);
      // Zero or negative sizes count as unknown, so every exported size is at least 1 by 1 and the
      // region's width - 1 stays at 0 or above.
      if (!size || size->width < 1 || size->height < 1) return std::nullopt;
      return size;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

private:
  // Names are compared with the folder's entries, so no name can reach outside it.
  std::optional<fs::path> topLevelFile(const std::string& name) {
    if (!entries_) {
      entries_.emplace();
      std::error_code error;
      // When the folder cannot be opened the map stays empty, and every page is then left out.
      for (const auto& entry : fs::directory_iterator(folder_, error)) {
        if (entry.is_regular_file(error)) entries_->emplace(entry.path().filename().string(), entry.path());
      }
    }
    const auto found = entries_->find(name);
    if (found == entries_->end()) return std::nullopt;
    return found->second;
  }

  std::optional<images::PageSize> pdfPageSize(const fs::path& path, int pageNumber) {
    // An unreadable PDF is cached as an empty list as well, so it is not retried for each of its
    // pages.
    auto sizes = pdfSizes_.find(path.string());
    if (sizes == pdfSizes_.end()) {
      std::vector<images::PageSize> all;
      try {
        all = images::getPdfPageSizes(path);
      } catch (const std::exception&) {
        all.clear();  // an unreadable PDF leaves all of its pages out
      }
      sizes = pdfSizes_.emplace(path.string(), std::move(all)).first;
    }
    // Page numbers count from 1: page 3 reads index 2, and a number beyond the file's page count
    // gives nothing.
    if (pageNumber < 1 || pageNumber > static_cast<int>(sizes->second.size())) return std::nullopt;
    return sizes->second[static_cast<size_t>(pageNumber - 1)];
  }

  fs::path folder_;
  images::PdfContext context_;
  std::optional<std::map<std::string, fs::path>> entries_;
  std::map<std::string, std::vector<images::PageSize>> pdfSizes_;
};

}  // namespace

PageSizer sourcePageSizer(const fs::path& sourceFolder) {
  // Copies of the returned function share this one object, and with it the folder listing and the
  // PDF size caches.
  auto sizes = std::make_shared<SourceSizes>(sourceFolder);
  return [sizes](const storage::TranscriptionRecord& record) { return (*sizes)(record); };
}

std::vector<std::string> generatePageXmlZip(const fs::path& path,
                                            const std::vector<storage::TranscriptionRecord>& records,
                                            const PageSizer& sizer, const VersionsMap* versions,
                                            const std::string& exportTime, const LinePlacer& placeLines) {
  const std::vector<std::string> names = uniqueBaseNames(records);
  std::vector<std::string> leftOut;
  std::optional<ZipWriter> zip;
  for (size_t i = 0; i < records.size(); ++i) {
    const auto size = sizer(records[i]);
    if (!size) {
      leftOut.push_back(records[i].fileName);
      continue;
    }
    // The ZIP is opened lazily, so an export that leaves every page out creates no file.
    if (!zip) zip.emplace(path);
    zip->add("page/" + names[i] + ".xml",
             generatePageXml(records[i], *size, versionsOf(versions, records[i].fileId), exportTime, placeLines));
  }
  if (zip) zip->close();
  return leftOut;
}

std::optional<std::string> pageXmlLeftOutMessage(const std::vector<std::string>& leftOut, size_t pageCount) {
  if (leftOut.empty()) return std::nullopt;
  // Example: with a.jpg and b.jpg left out of 5 pages the message is "PAGE XML left out 2 pages
  // whose images aren't in the source folder: a.jpg, b.jpg."; with all 5 left out the
  // nothing-exported text is returned instead.
  if (leftOut.size() >= pageCount) {
    return "PAGE XML needs the original images, and none of these pages\u2019 images are in the source folder, so "
           "nothing was exported.";
  }
  const bool one = leftOut.size() == 1;
  std::string message = "PAGE XML left out " + std::to_string(leftOut.size()) + " page" + (one ? "" : "s") +
                        " whose image" + (one ? " isn\u2019t" : "s aren\u2019t") + " in the source folder: ";
  for (size_t i = 0; i < leftOut.size(); ++i) message += (i > 0 ? ", " : "") + leftOut[i];
  return message + ".";
}

}  // namespace quillmark::results
