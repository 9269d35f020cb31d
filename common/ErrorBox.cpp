#include "common/ErrorBox.h"

#include "common/QtText.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

namespace {

QString& Title() {
  static QString title;
  return title;
}

// Qt centres a parentless box by its size before the window frame and the final layout are
// known, which leaves it standing above the middle; it is put there once it is shown.
class CentredBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    CentreOnScreen(*this);
  }
};

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  CentredBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
  OwnDialog(box);
  box.exec();
}

QWidget* DialogOwner() {
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) return modal;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && !window->isMinimized() &&
        (window->windowFlags() & Qt::WindowStaysOnTopHint))
      return window;
  return QApplication::activeWindow();
}

}  // namespace

void OwnDialog(QWidget& dialog) {
  QWidget* owner = DialogOwner();
  if (owner == &dialog) owner = nullptr;
  // Not a parent widget: the dialog would then take the owner's font and palette, and go when
  // the owner goes. A dialog shown again must not keep an owner that is hidden by now.
  dialog.winId();
  if (owner) owner->winId();
  dialog.windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

void CentreOnScreen(QWidget& window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->geometry().center());
    window.move(frame.topLeft());
  }
}

QString ApplicationTitle() {
  return Title();
}

void SetApplicationTitle(const QString& title) {
  Title() = title;
}

void ShowMessage(const QString& text) {
  ShowBox(QMessageBox::NoIcon, text);
}

void ShowErrorBox(const QString& message) {
  ShowBox(QMessageBox::Critical, message.endsWith(u'.') ? message : message + u'.');
}

void ShowErrorBox(const std::exception& error) {
  ShowErrorBox(FromCp1250(error.what()));
}
