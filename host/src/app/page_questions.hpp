#pragma once
// The page's confirmation questions and notices as native dialogs. A question blocks the page
// until the user answers; a notice does not. End-to-end tests answer questions through
// QUILLMARK_TEST_CONFIRM (see host/README.md); nothing else bypasses them.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quillmark::host {

// Main thread only. True when the user accepts.
bool askQuestion(QWidget* parent, const QString& question);

// Shows the notice and returns at once.
void showNotice(QWidget* parent, const QString& message);

// A question with its own title and two buttons, information icon, window-modal on `parent`.
// Returns at once; `done` gets true when the user chose `acceptText`. Test answers as above.
void askChoice(QWidget* parent, const QString& title, const QString& message, const QString& acceptText,
               const QString& rejectText, std::function<void(bool)> done);

// An error message with its own title; returns at once.
void showError(QWidget* parent, const QString& title, const QString& message);

// The test environment's answer to the next question, or nullopt when no test answers it.
// QUILLMARK_TEST_CONFIRM names a file: each question takes its first line away ("yes" accepts,
// anything else declines; an empty or missing file declines) and is appended to the file
// named like it with ".asked" added, one question per line, so a test can read what was asked.
std::optional<bool> testQuestionAnswer(const QString& question);

}  // namespace quillmark::host
