#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "monitor/SessionLog.h"
#include "monitor/TerminalView.h"

class QAction;

namespace Ui {
class TFterminal;
}

// The terminal window: every sent packet and received cluster as a packet record, and the
// session's files, started from the memo's context menu ("Zapis do pliku", "Surowe bajty") or
// the command line.
class TFterminal : public QWidget {
  Q_OBJECT

 public:
  explicit TFterminal(QWidget* parent = nullptr);
  ~TFterminal() override;

  TerminalView* Terminal;
  // Writes into Terminal's lines, and into the files while they are kept.
  RecordSink& Records() { return *records_; }
  SessionRecords& Session() { return *records_; }

  // Starts appending to a file; empty when started, else why not (the operator's words).
  QString StartLog(const QString& path);
  QString StartCapture(const QString& path);

  // Asks for a file to append to, proposing one; empty when the operator cancels. Tests put a
  // chooser of their own here.
  std::function<QString(const QString& proposed)> ChooseFile;
  // Told why a file stopped by itself (code page 1250), and told nothing once a file starts.
  std::function<void(std::string_view words)> OnFileFault;

  QAction* LogAction;
  QAction* RawAction;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LogActionTriggered(bool on);
  void RawActionTriggered(bool on);
  void FileStopped(std::string_view words);
  // The caption and the actions' marks as the files are.
  void ShowFiles();
  QString ProposedPath(const char* extension) const;
  QString AskFile(const QString& proposed);

  std::unique_ptr<Ui::TFterminal> ui_;
  std::unique_ptr<SessionRecords> records_;
  QString stopped_;
};
