#pragma once
// PageTask: one page of transcription work cut from a QueueFile. A PDF page's task carries
// only its page number; the page is rendered when its task starts, so a run never holds more
// than the pages its workers are on.

#include "core/images/image_edits.hpp"
#include "core/images/queue_file.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::images {

struct PageTask {
  std::string id;        // the document id, or "{document id}-page-{n}"
  std::string fileName;  // the file name, or "{file name} (Page {n})"
  std::optional<std::string> parentFileName;  // PDF pages: the PDF's name
  std::optional<int> pageNumber;              // PDF pages: n, from 1
  std::string originalFileId;
  std::filesystem::path path;  // the image, or the PDF the page is rendered from
  std::optional<ImageEdits> edits;  // images only
};

// "{documentId}-page-{n}". Transcription files are named by it and the batch list checks
// completeness by it, so the shape must not change.
std::string pdfPageTaskId(std::string_view documentId, int pageNumber);

// The document id of a task id: the text before the first "-page-", or the id itself.
std::string_view documentIdOfTask(std::string_view taskId);

// One task for an image; one per page for a PDF of `pageCount` pages.
std::vector<PageTask> pageTasksFor(const QueueFile& file, int pageCount);

}  // namespace quillmark::images
