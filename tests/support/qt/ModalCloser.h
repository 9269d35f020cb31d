// Closes the modal windows that come up while it lives, noting each message box.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace support::qt {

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

}  // namespace support::qt
