/*
 * Runs the multi-file picker, either as a non-blocking window-modal dialog or, under tests, from a
 * queued answers file, and lets worker threads use it synchronously. pickFiles reports through a
 * callback. pickFilesForWindow queues a call to pickFiles onto the main thread and blocks on a
 * promise that the callback fulfils. The test path and the dialog path each call done once.
 */
#include "host/src/app/file_picker.hpp"

#include "host/src/app/app_window.hpp"
#include "host/src/app/test_answers.hpp"

#include "core/util/error.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <future>
#include <memory>

namespace quillmark::host {
namespace {

constexpr const char* kTestAnswerVariable = "QUILLMARK_TEST_PICK_FILES";
// Both letter cases: the picker's name filters are case-sensitive on Linux, while the queue
// accepts SCAN.JPG as readily as scan.jpg.
constexpr const char* kDocumentFilter =
    "Images and PDFs (*.jpg *.jpeg *.png *.pdf *.JPG *.JPEG *.PNG *.PDF)";

std::optional<QStringList> takeQueuedAnswer(const QString& answersFile) {
  const QString first = takeTestAnswer(answersFile);
  if (first.isEmpty() || first == "-") return std::nullopt;
  // Tabs separate the paths and empty fields are dropped, so "a.pdf\t\tb.png" gives two paths.
  return first.split('\t', Qt::SkipEmptyParts);
}

// Searches the top-level widgets for the AppWindow with this label; when none matches it returns
// null, and the picker then has no parent.
QWidget* windowLabelled(const QString& label) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = qobject_cast<AppWindow*>(widget);
    if (window && window->label() == label) return window;
  }
  return nullptr;
}

}  // namespace

std::optional<std::optional<QStringList>> testFilesAnswer() {
  const QString configured = qEnvironmentVariable(kTestAnswerVariable);
  if (configured.isEmpty()) return std::nullopt;
  return takeQueuedAnswer(configured);
}

void pickFiles(QWidget* parent, const QString& title, FilesPicked done) {
  if (const auto answer = testFilesAnswer()) {
    // Answered on the next turn of the event loop, as a real picker would be.
    QTimer::singleShot(0, [done, value = *answer] { done(value); });
    return;
  }
  auto* dialog = new QFileDialog(parent, title, QString(), QString::fromLatin1(kDocumentFilter));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  // Window-modal at most: the other windows stay usable while the picker is open.
  dialog->setWindowModality(Qt::WindowModal);
  // finished is emitted on acceptance as well as on cancel, so this shared flag stops a chosen
  // answer from being followed by a nullopt.
  auto answered = std::make_shared<bool>(false);
  QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [done, answered](const QStringList& paths) {
    *answered = true;
    done(paths);
  });
  QObject::connect(dialog, &QFileDialog::finished, dialog, [done, answered](int) {
    if (!*answered) done(std::nullopt);
  });
  dialog->open();
}

std::optional<std::vector<std::string>> pickFilesForWindow(const std::string& windowLabel,
                                                           const std::string& title) {
  auto* application = QApplication::instance();
  if (!application) throw util::Error(util::ErrorKind::Internal, "no application to show a picker");
  auto promise = std::make_shared<std::promise<std::optional<std::vector<std::string>>>>();
  auto answer = promise->get_future();
  const QString label = QString::fromStdString(windowLabel);
  const QString caption = QString::fromStdString(title);
  // The dialog must be built on the main thread, so the work is queued to the application object;
  // the callback runs later on that thread and fills the promise.
  QMetaObject::invokeMethod(
      application,
      [promise, label, caption] {
        pickFiles(windowLabelled(label), caption, [promise](const std::optional<QStringList>& paths) {
          if (!paths) {
            promise->set_value(std::nullopt);
            return;
          }
          std::vector<std::string> chosen;
          for (const QString& path : *paths) chosen.push_back(path.toStdString());
          promise->set_value(std::move(chosen));
        });
      },
      Qt::QueuedConnection);
  // Blocks until the callback sets the value, which is why only worker threads may call this.
  return answer.get();
}

}  // namespace quillmark::host
