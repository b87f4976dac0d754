#pragma once
// Answers that end-to-end tests queue for native dialogs (pickers, questions): a file of lines,
// each dialog taking the first line away. Only the dialogs' own test variables lead here.

#include <QString>

namespace quillmark::host {

// The first line of `answersFile`, trimmed, removed from the file; empty when the file is
// missing or has no lines left. Safe from several threads.
QString takeTestAnswer(const QString& answersFile);

}  // namespace quillmark::host
