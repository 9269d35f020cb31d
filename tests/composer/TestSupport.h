// What the widget tests share: a closer of modal message boxes and a pseudo-terminal line.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWindow>

#include <functional>

#include "tests/support/PtyPair.h"

// Watches for modal windows while it lives; notes each message box and closes it.
class ModalCloser : public QObject {
 public:
  struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    const QWindow* owner = nullptr;  // the window it was made to stay above
  };

  // onDialog handles a modal window that is not a message box (it must close it).
  explicit ModalCloser(std::function<void(QDialog*)> onDialog = {})
      : onDialog_(std::move(onDialog)) {
    connect(&poll_, &QTimer::timeout, this, [this] { Check(); });
    poll_.start(2);
  }

  QList<Box> boxes;

 private:
  void Check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      boxes.append({box->windowTitle(), box->text(), box->icon(), int(box->buttons().size()),
                    box->windowHandle()->transientParent()});
      if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
      else
        box->reject();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      if (onDialog_)
        onDialog_(dialog);
      else
        dialog->reject();
    }
  }

  std::function<void(QDialog*)> onDialog_;
  QTimer poll_;
};

// A pseudo-terminal pair: the program opens the slave by its path, the test uses the master.
// The slave stays open with the test, so the line outlives the program's closing of it.
class PtyLine {
 public:
  bool ok() const { return pty_.ok(); }
  QString path() const { return QString::fromStdString(pty_.path()); }
  int master() const { return pty_.master(); }
  // Reads from the master until count bytes came or the events stop bringing any.
  QByteArray read(int count);
  void write(const QByteArray& bytes);
  // Ends the far end, as an unplugged adapter or an ended socat does.
  void hangUp();

 private:
  support::PtyPair pty_{support::PtyPair::Master::NonBlocking, support::PtyPair::Slave::Kept};
};
