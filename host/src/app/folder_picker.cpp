/*
 * Offers a folder picker that answers through a callback. When a test setting is configured the
 * answer comes from it; otherwise it comes from a window-modal directory dialog that deletes
 * itself on close. testPickerAnswer chooses between the two. pickFolder defers test answers by one
 * event-loop turn and pairs fileSelected with finished, so done runs once.
 */
#include "host/src/app/folder_picker.hpp"

#include "host/src/app/test_answers.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

namespace quillmark::host {
namespace {

constexpr const char* kTestAnswerVariable = "QUILLMARK_TEST_PICK_FOLDER";

std::optional<QString> takeQueuedAnswer(const QString& answersFile) {
  const QString first = takeTestAnswer(answersFile);
  if (first.isEmpty() || first == "-") return std::nullopt;
  return first;
}

}  // namespace

std::optional<std::optional<QString>> testPickerAnswer() {
  const QString configured = qEnvironmentVariable(kTestAnswerVariable);
  if (configured.isEmpty()) return std::nullopt;
  // A folder path in the variable is returned without consuming anything, so every picker gets it
  // again; any other value is read as an answers file.
  if (QFileInfo(configured).isDir()) return std::optional<QString>(configured);
  return takeQueuedAnswer(configured);
}

void pickFolder(QWidget* parent, const QString& title, const QString& startIn, FolderPicked done) {
  if (const auto answer = testPickerAnswer()) {
    // Answered on the next turn of the event loop, as a real picker would be.
    QTimer::singleShot(0, [done, value = *answer] { done(value); });
    return;
  }
  // A startIn that is not an existing directory gives the dialog no starting directory.
  auto* dialog = new QFileDialog(parent, title, QFileInfo(startIn).isDir() ? startIn : QString());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  // Window-modal at most: the other windows stay usable while the picker is open.
  dialog->setWindowModality(Qt::WindowModal);
  auto answered = std::make_shared<bool>(false);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString& path) {
    *answered = true;
    done(path);
  });
  QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
    if (!*answered) done(std::nullopt);
  });
  dialog->open();
}

}  // namespace quillmark::host
