/*
 * Pops one queued answer by reading the whole file, taking its first line and writing the
 * remaining lines back.
 */
#include "host/src/app/test_answers.hpp"

#include <QFile>
#include <QMutex>

namespace quillmark::host {

QString takeTestAnswer(const QString& answersFile) {
  static QMutex mutex;
  const QMutexLocker lock(&mutex);
  QFile file(answersFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<QByteArray> lines = file.readAll().split('\n');
  file.close();
  const QString first = lines.isEmpty() ? QString() : QString::fromUtf8(lines.takeFirst()).trimmed();
  // If reopening for writing fails, the answer is still returned but stays queued.
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(lines.join('\n'));
  return first;
}

}  // namespace quillmark::host
