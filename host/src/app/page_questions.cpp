/*
 * Shows the page's questions and notices as QMessageBox dialogs. When QUILLMARK_TEST_CONFIRM names
 * a file, askQuestion and askChoice take their answer from it through testQuestionAnswer and show
 * no dialog. Notice, error and choice boxes delete themselves when closed; only askQuestion waits
 * for the user.
 */
#include "host/src/app/page_questions.hpp"

#include "host/src/app/test_answers.hpp"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace quillmark::host {
namespace {

constexpr const char* kTestAnswerVariable = "QUILLMARK_TEST_CONFIRM";
constexpr const char* kDialogTitle = "Quillmark";

// Notes the question beside the answers, so a test can read what was asked.
bool takeQueuedAnswer(const QString& answersFile, const QString& question) {
  // The log sits beside the answers: answers named "confirm.txt" are logged in
  // "confirm.txt.asked".
  QFile asked(answersFile + QStringLiteral(".asked"));
  if (asked.open(QIODevice::WriteOnly | QIODevice::Append)) {
    QString line = question;
    // Newlines become spaces, so each question stays on one line of the log. The question is
    // logged before the answer is taken.
    asked.write(line.replace('\n', ' ').toUtf8() + '\n');
  }
  // Only an exact "yes" accepts; any other text takeTestAnswer returns declines.
  return takeTestAnswer(answersFile) == QLatin1String("yes");
}

}  // namespace

std::optional<bool> testQuestionAnswer(const QString& question) {
  const QString configured = qEnvironmentVariable(kTestAnswerVariable);
  // An unset or empty variable means no test is answering.
  if (configured.isEmpty()) return std::nullopt;
  return takeQueuedAnswer(configured, question);
}

bool askQuestion(QWidget* parent, const QString& question) {
  if (const auto answer = testQuestionAnswer(question)) return *answer;
  // Cancel is the default. Escape, closing the box or Cancel all return false.
  const auto choice = QMessageBox::question(parent, QString::fromLatin1(kDialogTitle), question,
                                            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
  return choice == QMessageBox::Ok;
}

void showNotice(QWidget* parent, const QString& message) {
  auto* box = new QMessageBox(QMessageBox::Information, QString::fromLatin1(kDialogTitle), message,
                              QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

void askChoice(QWidget* parent, const QString& title, const QString& message, const QString& acceptText,
               const QString& rejectText, std::function<void(bool)> done) {
  // In the test path, done runs before askChoice returns.
  if (const auto answer = testQuestionAnswer(message)) return done(*answer);
  auto* question = new QMessageBox(QMessageBox::Information, title, message, QMessageBox::NoButton, parent);
  question->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* accept = question->addButton(acceptText, QMessageBox::AcceptRole);
  // The reject button is the default, so Enter alone declines.
  question->setDefaultButton(question->addButton(rejectText, QMessageBox::RejectRole));
  QObject::connect(question, &QMessageBox::finished, question, [question, accept, done] {
    // Closing the box without pressing accept leaves clickedButton unequal to accept, so done
    // receives false.
    done(question->clickedButton() == accept);
  });
  // open() shows the box window-modal and returns without waiting.
  question->open();
}

void showError(QWidget* parent, const QString& title, const QString& message) {
  auto* box = new QMessageBox(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

}  // namespace quillmark::host
