/*
 * Builds both PDF exports through a PdfFileWriter. For each record, the transcription and then
 * each of its versions become text documents that are laid out as text pages, and the image
 * variant puts the page's image first. The fonts the texts need are worked out over all records
 * before the writer is created, because the writer writes its font objects when it is built. The
 * image variant sizes every text page from the first image that can be embedded, so its text pages
 * share that image's width.
 */
#include "core/results/pdf_exports.hpp"

#include "core/results/page_images.hpp"
#include "core/results/pdf_file_writer.hpp"
#include "core/results/pdf_text_layout.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"


namespace quillmark::results {
namespace {

// The record's text pages and then each version's, as the text PDF shows them.
std::vector<TextDocument> textDocuments(const storage::TranscriptionRecord& record, const VersionsMap* versions) {
  // Each document is a heading, a text and a footer; the footer names the model, the provider and
  // the date.
  std::vector<TextDocument> documents;
  documents.push_back({"Transcription: " + record.fileName, exportedText(record),
                       "Transcribed with Quillmark using " + record.model + " via " +
                           providerDisplayName(record.provider) + " on " + longUsDate(record.timestamp)});
  for (const auto& version : versionsOf(versions, record.fileId)) {
    documents.push_back({"Version: " + record.fileName + " (" + version.model + ")", exportedText(version),
                         "Version transcribed with Quillmark using " + version.model + " via " +
                             providerDisplayName(version.provider) + " on " + longUsDate(version.timestamp)});
  }
  return documents;
}

// Which Unicode fonts the texts need, so that a PDF of plain Latin text embeds none.
UnicodeFontNeeds fontNeeds(const std::vector<storage::TranscriptionRecord>& records, const VersionsMap* versions) {
  UnicodeFontNeeds needs;
  for (const auto& record : records) {
    for (const TextDocument& document : textDocuments(record, versions)) {
      // Only headings can need the bold Unicode font; body text and footers decide the regular
      // one.
      needs.bold = needs.bold || needsUnicodeFont(cleanPdfText(document.heading));
      needs.regular = needs.regular || needsUnicodeFont(cleanPdfText(document.text)) ||
                      needsUnicodeFont(cleanPdfText(document.footer));
    }
    // Once both fonts are needed, the remaining records cannot change the answer.
    if (needs.bold && needs.regular) break;
  }
  return needs;
}

void throwIfStopped(const std::stop_token& stop) {
  if (stop.stop_requested()) throw util::CancelledError();
}

struct FirstImage {
  size_t index = 0;
  std::string bytes;
  images::PageSize size;
};

// The first record whose image can be embedded sets the width of every text page.
std::optional<FirstImage> findFirstImage(const std::vector<storage::TranscriptionRecord>& records,
                                         PageImages& images, PdfFileWriter& writer, std::stop_token stop) {
  for (size_t i = 0; i < records.size(); ++i) {
    // load already falls back to the thumbnail on its own; the thumbnail is tried again here for
    // source bytes that load but whose size cannot be read.
    auto bytes = images.load(records[i], stop);
    if (!bytes) continue;
    if (auto size = writer.imageSize(*bytes)) return FirstImage{i, std::move(*bytes), *size};
    if (auto thumbnail = images.thumbnail(records[i])) {
      if (auto size = writer.imageSize(*thumbnail)) return FirstImage{i, std::move(*thumbnail), *size};
    }
  }
  return std::nullopt;
}

void addRecordImage(const storage::TranscriptionRecord& record, std::optional<std::string> bytes, PageImages& images,
                    PdfFileWriter& writer) {
  if (!bytes) return;
  // addImagePage returns nothing when the bytes cannot be embedded; the thumbnail is tried next,
  // and if it fails too the record gets its text pages only.
  if (writer.addImagePage(*bytes)) return;
  util::logWarning("Could not use the source image for " + record.fileName + ": the image could not be read");
  if (auto thumbnail = images.thumbnail(record)) {
    if (!writer.addImagePage(*thumbnail)) {
      util::logWarning("Could not use the thumbnail for " + record.fileName + ": the image could not be read");
    }
  }
}

}  // namespace

void generatePdf(const std::filesystem::path& path, const std::vector<storage::TranscriptionRecord>& records,
                 const ExportSettings& settings, const VersionsMap* versions, std::stop_token stop) {
  PdfFileWriter writer(path, usesSerif(settings), fontNeeds(records, versions));
  const PaperSize paper = paperSize(settings);
  // The text-only PDF uses the paper size at scale 1.
  const TextPageGeometry geometry{paper.width, paper.height, 1, fontSizes(settings)};
  for (const auto& record : records) {
    throwIfStopped(stop);
    for (const TextDocument& document : textDocuments(record, versions)) addTextPages(writer, geometry, document);
  }
  writer.finish();
}

void generatePdfWithImages(const std::filesystem::path& path,
                           const std::vector<storage::TranscriptionRecord>& records,
                           const std::optional<std::filesystem::path>& sourceFolder, const ExportSettings& settings,
                           const VersionsMap* versions, std::stop_token stop) {
  PdfFileWriter writer(path, usesSerif(settings), fontNeeds(records, versions));
  PageImages images(sourceFolder);
  std::optional<FirstImage> first = findFirstImage(records, images, writer, stop);
  const PaperSize paper = paperSize(settings);
  // Example: a first image 2480 pixels wide on paper of 595 by 842 gives text pages of 2480 by
  // about 3509.5 at a scale of about 4.17, so the text matches the image's width and keeps the
  // paper's shape.
  const double width = first ? first->size.width : paper.width;
  const TextPageGeometry geometry{width, width * paper.height / paper.width, width / paper.width,
                                  fontSizes(settings)};
  for (size_t i = 0; i < records.size(); ++i) {
    throwIfStopped(stop);
    // Records before the first image have none; the first one's bytes are already here.
    if (first && i == first->index) {
      // The first image's bytes are moved in here instead of being loaded a second time.
      addRecordImage(records[i], std::move(first->bytes), images, writer);
    } else if (first && i > first->index) {
      addRecordImage(records[i], images.load(records[i], stop), images, writer);
    }
    for (const TextDocument& document : textDocuments(records[i], versions)) {
      addTextPages(writer, geometry, document);
    }
  }
  writer.finish();
}

}  // namespace quillmark::results
