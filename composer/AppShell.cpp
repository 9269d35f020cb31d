/*
 * Counts the faults told at the end and keeps the status of a finished run, both in function-local
 * statics, and turns the closing of one chosen window into the end of the message loop.
 * EndWithSummary stores the status before it asks the loop to quit, so SummaryStatus can be read
 * once the loop has returned.
 */
#include "composer/AppShell.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdio>

#include "common/ErrorBox.h"
#include "common/ParentConsole.h"

namespace {

int& EndFaultCount() {
  static int count = 0;
  return count;
}

}  // namespace

void TellEndFault(const QString& text) {
  WriteText(stderr, "tovik: " + text.toStdString() + "\n");
  ++EndFaultCount();
  QString sentence = text;
  if (!sentence.isEmpty()) sentence[0] = sentence[0].toUpper();
  ShowErrorBox(sentence);
}

int EndFaults() {
  return EndFaultCount();
}

namespace {

int& SummaryStatusValue() {
  static int status = 0;
  return status;
}

}  // namespace

void EndWithSummary(const QString& summary, int status) {
  WriteText(stdout, summary.toStdString() + "\n");
  SummaryStatusValue() = status;
  QCoreApplication::quit();
}

int SummaryStatus() {
  return SummaryStatusValue();
}

namespace {

class QuitOnClose : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      // Judged after the window has handled the close: it may have refused it.
      QPointer<QWidget> window = static_cast<QWidget*>(watched);
      QMetaObject::invokeMethod(
          qApp,
          [window] {
            // The pointer is null if the window was destroyed before this queued call ran; that
            // counts as closed.
            if (!window || !window->isVisible()) QCoreApplication::quit();
          },
          Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

void QuitWhenClosed(QWidget* mainWindow) {
  QApplication::setQuitOnLastWindowClosed(false);
  // The window is the filter's parent, so the filter is deleted with it.
  mainWindow->installEventFilter(new QuitOnClose(mainWindow));
}
