/*
 * Ties the terminal window to SessionRecords, which opens and writes the files and answers a start
 * with an empty string or the reason it failed. Starts, stops and cancelled choices all call
 * ShowFiles, which sets the marks and the caption from the state of records_ and not from the
 * click. A file that stops by itself comes back through OnFileStopped to FileStopped, which keeps
 * the words in stopped_ until the next start is tried.
 */
#include "monitor/Terminal.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QResizeEvent>
#include <QSettings>
#include <QStandardPaths>

#include "common/ErrorBox.h"
#include "common/QtText.h"
#include "monitor/Headers.h"
#include "ui_Terminal.h"

namespace {
// The folder last used, in a group apart from the port's saved values.
const char kFolderKey[] = "ZapisSesji/Folder";

QString LastFolder() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tovik", "Tovik")
      .value(kFolderKey)
      .toString();
}

void KeepFolder(const QString& folder) {
  QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tovik", "Tovik")
      .setValue(kFolderKey, folder);
}

// Absolute, so that the caption and the port lines name the whole path whatever the working folder
// is; toStdString gives the UTF-8 that SessionRecords takes.
std::string Path(const QString& path) {
  return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdString();
}

}  // namespace

TFterminal::TFterminal(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), ui_(new Ui::TFterminal) {
  ui_->setupUi(this);
  Terminal = ui_->Terminal;
  records_ = std::make_unique<SessionRecords>(Terminal->Lines());
  records_->OnFileStopped = [this](std::string_view words) { FileStopped(words); };
  Terminal->FitLinesToWidth();

  LogAction = new QAction(QStringLiteral("Zapis do pliku..."), this);
  LogAction->setCheckable(true);
  RawAction = new QAction(QStringLiteral("Surowe bajty"), this);
  RawAction->setCheckable(true);
  // Qt emits triggered when the operator picks the action, not for setChecked, so the marks
  // ShowFiles sets start and stop nothing.
  connect(LogAction, &QAction::triggered, this,
          [this](bool on) { Guarded([&] { LogActionTriggered(on); }); });
  connect(RawAction, &QAction::triggered, this,
          [this](bool on) { Guarded([&] { RawActionTriggered(on); }); });
  Terminal->AddMenuActions({LogAction, RawAction});
  ChooseFile = [this](const QString& proposed) { return AskFile(proposed); };
}

// Defined here because the header only declares Ui::TFterminal, and unique_ptr needs the whole
// type to delete it.
TFterminal::~TFterminal() = default;

void TFterminal::resizeEvent(QResizeEvent* event) {
  // The memo fills the client area.
  Terminal->setGeometry(QRect(QPoint(0, 0), event->size()));
  QWidget::resizeEvent(event);
}

QString TFterminal::StartLog(const QString& path) {
  const QString why = QString::fromStdString(records_->StartLog(Path(path)));
  // Kept only after a start that worked, so a folder that failed is not proposed next time.
  // StartCapture leaves the kept folder alone.
  if (why.isEmpty()) KeepFolder(QFileInfo(path).absolutePath());
  stopped_.clear();
  ShowFiles();
  return why;
}

QString TFterminal::StartCapture(const QString& path) {
  const QString why = QString::fromStdString(records_->StartCapture(Path(path)));
  stopped_.clear();
  ShowFiles();
  return why;
}

// Qt has already flipped the mark when this runs, so on is the state asked for. A cancelled choice
// calls ShowFiles to put the mark back, and StartLog does the same when the file cannot be opened.
void TFterminal::LogActionTriggered(bool on) {
  if (!on) {
    records_->StopLog();
    ShowFiles();
    return;
  }
  const QString path = ChooseFile(ProposedPath(".log"));
  if (path.isEmpty()) {
    ShowFiles();
    return;
  }
  const QString why = StartLog(path);
  if (!why.isEmpty()) ShowMessage(QStringLiteral("Nie można zapisywać do %1: %2").arg(path, why));
}

void TFterminal::RawActionTriggered(bool on) {
  if (!on) {
    records_->StopCapture();
    ShowFiles();
    return;
  }
  // Beside the session's file when there is one: the same name with ".bin".
  const QString path = records_->Logging()
                           ? QString::fromStdString(CaptureNameFor(records_->LogPath()))
                           : ChooseFile(ProposedPath(".bin"));
  if (path.isEmpty()) {
    ShowFiles();
    return;
  }
  const QString why = StartCapture(path);
  if (!why.isEmpty()) ShowMessage(QStringLiteral("Nie można zapisywać do %1: %2").arg(path, why));
}

void TFterminal::FileStopped(std::string_view words) {
  stopped_ = FromCp1250(words);
  ShowFiles();
}

void TFterminal::ShowFiles() {
  LogAction->setChecked(records_->Logging());
  RawAction->setChecked(records_->Capturing());
  QString caption = QStringLiteral("Terminal");
  if (records_->Logging())
    caption += QStringLiteral(" – zapis: ") + QString::fromStdString(records_->LogPath());
  if (records_->Capturing())
    caption +=
        QStringLiteral(" – surowe bajty: ") + QString::fromStdString(records_->CapturePath());
  if (!stopped_.isEmpty()) caption += QStringLiteral(" – ") + stopped_;
  setWindowTitle(caption);
  // Told on every call, with empty words once a start has cleared stopped_. Stopping a file from
  // the menu does not clear it, so the reason stays in the caption.
  if (OnFileFault) OnFileFault(ToCp1250(stopped_));
}

QString TFterminal::ProposedPath(const char* extension) const {
  QString folder = LastFolder();
  // A folder never kept, or gone since, gives way to the documents folder.
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  std::string name = ProposedLogName(LocalNow());
  // Counts on the proposed name ending in the four characters ".log":
  // "tovik-2026-12-17-143000.log" becomes "tovik-2026-12-17-143000.bin".
  name.replace(name.size() - 4, 4, extension);
  return folder + u'/' + QString::fromStdString(name);
}

QString TFterminal::AskFile(const QString& proposed) {
  // An existing file chosen is appended to, never replaced.
  return QFileDialog::getSaveFileName(
      this, QStringLiteral("Zapis do pliku"), proposed,
      QStringLiteral("Zapis sesji (*.log);;Surowe bajty (*.bin);;Wszystkie pliki (*)"), nullptr,
      QFileDialog::DontConfirmOverwrite);
}
