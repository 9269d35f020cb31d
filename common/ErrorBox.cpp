#include "common/ErrorBox.h"

#include "common/QtText.h"

#include <QMessageBox>

namespace {

QString& Title() {
  static QString title;
  return title;
}

// Without a parent the box stands in the middle of the screen.
void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
  box.exec();
}

}  // namespace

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
