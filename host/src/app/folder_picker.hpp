#pragma once
// The system's folder picker, shown without blocking the windows. End-to-end tests answer
// pickers through QUILLMARK_TEST_PICK_FOLDER (see host/README.md); nothing else bypasses them.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace quillmark::host {

// The chosen folder's path, or nullopt when the user cancelled.
using FolderPicked = std::function<void(std::optional<QString>)>;

// Main thread only. Shows the picker with `title`, starting in `startIn` when it is a folder,
// and calls `done` once, on the main thread, when the user has chosen or cancelled.
void pickFolder(QWidget* parent, const QString& title, const QString& startIn, FolderPicked done);

// The answer the test environment gives to the next picker, or nullopt when no test answers
// pickers. QUILLMARK_TEST_PICK_FOLDER naming a folder answers every picker with that folder;
// naming a file, each picker takes the file's first line away (an empty line, "-", or an
// empty or missing file cancels).
std::optional<std::optional<QString>> testPickerAnswer();

}  // namespace quillmark::host
