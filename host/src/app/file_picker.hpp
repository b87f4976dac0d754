#pragma once
// The system's multi-select file picker for documents the queue accepts. End-to-end tests
// answer it through QUILLMARK_TEST_PICK_FILES (see host/README.md); nothing else bypasses it.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace quillmark::host {

// The chosen files' paths, or nullopt when the user cancelled.
using FilesPicked = std::function<void(std::optional<QStringList>)>;

// Main thread only. Shows the picker (JPEG, PNG and PDF files, several at once) and calls
// `done` once, on the main thread, when the user has chosen or cancelled.
void pickFiles(QWidget* parent, const QString& title, FilesPicked done);

// Shows the picker over the window with that label and waits for the answer. Worker threads
// only (it blocks until the user answers); throws util::Error when no application runs.
std::optional<std::vector<std::string>> pickFilesForWindow(const std::string& windowLabel,
                                                           const std::string& title);

// The answer the test environment gives to the next picker, or nullopt when no test answers
// it. QUILLMARK_TEST_PICK_FILES names a file; each picker takes its first line away, the
// chosen paths separated by tabs (an empty line, "-", or an empty or missing file cancels).
std::optional<std::optional<QStringList>> testFilesAnswer();

}  // namespace quillmark::host
