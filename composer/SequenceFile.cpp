/*
 * Reads a step file whole and hands its text to ReadSequence, and writes a given text whole.
 * Refusals come back as messages that name the file, and a refused read leaves steps empty.
 */
#include "composer/SequenceFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Why a file cannot be read, in the operator's words; empty when it can.
QString UnreadableWhy(const QString& name) {
  const QFileInfo info(name);
  if (!info.exists()) return QStringLiteral("nie ma takiego pliku");
  if (info.isDir()) return QStringLiteral("to folder");
  // A device or a pipe would be read without end.
  if (!info.isFile()) return QStringLiteral("to nie jest zwykły plik");
  if (!info.isReadable()) return QStringLiteral("brak uprawnień");
  return {};
}

}  // namespace

SequenceFileRead ReadSequenceFile(const QString& name) {
  SequenceFileRead result;
  QFile file(name);
  QString why = UnreadableWhy(name);
  // Opened only after the checks pass, so a folder or a pipe is never opened; errorString tells
  // what the checks could not foresee.
  if (why.isEmpty() && !file.open(QIODevice::ReadOnly)) why = file.errorString();
  if (!why.isEmpty()) {
    result.why = QStringLiteral("Nie można otworzyć pliku %1: %2").arg(name, why);
    return result;
  }
  const QByteArray text = file.readAll();
  SequenceRead read = ReadSequence(std::string_view(text.constData(), std::size_t(text.size())));
  // Lines count from 1, so 0 is free to mean that the whole text was read.
  if (read.errorLine)
    result.why = QStringLiteral("%1, wiersz %2: %3")
                     .arg(name)
                     .arg(read.errorLine)
                     .arg(QString::fromStdString(read.error));
  else
    result.steps = std::move(read.steps);
  return result;
}

QString WriteWholeFile(const QString& name, const std::string& text) {
  QFile file(name);
  // The flush belongs to the test: write may only fill QFile's buffer, and a full disk would show
  // later, after success had been told.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush())
    return QStringLiteral("Nie można zapisać pliku %1: %2").arg(name, file.errorString());
  return {};
}
