/*
 * Builds a PDF page's task id, recovers the document id from a task id, and turns a queued file
 * into page tasks: one carrying an image's edits, or one per PDF page with its number and parent
 * name.
 */
#include "core/images/page_task.hpp"

namespace quillmark::images {

std::string pdfPageTaskId(std::string_view documentId, int pageNumber) {
  return std::string(documentId) + "-page-" + std::to_string(pageNumber);
}

std::string_view documentIdOfTask(std::string_view taskId) {
  // Cuts at the first "-page-", so "a-page-b-page-3" gives "a"; an id without it comes back whole.
  const auto cut = taskId.find("-page-");
  return cut == std::string_view::npos ? taskId : taskId.substr(0, cut);
}

std::vector<PageTask> pageTasksFor(const QueueFile& file, int pageCount) {
  if (file.type == FileKind::Image) {
    return {PageTask{file.id, file.name, std::nullopt, std::nullopt, file.id, file.path,
                     file.edits}};
  }
  std::vector<PageTask> tasks;
  tasks.reserve(pageCount);
  // Pages count from 1, so a PDF with a pageCount of 0 gets no tasks.
  for (int page = 1; page <= pageCount; ++page) {
    tasks.push_back({pdfPageTaskId(file.id, page),
                     file.name + " (Page " + std::to_string(page) + ")", file.name, page,
                     file.id, file.path, std::nullopt});
  }
  return tasks;
}

}  // namespace quillmark::images
