#include "help/Pomoc.h"

#include <QFile>

TFpomoc::TFpomoc(QWidget* parent) : QWidget(parent, Qt::Window) {
  setupUi(this);
  // uic gives a top-level form its size only.
  move(214, 179);
  QFile text(QStringLiteral(":/help/pomoc.txt"));
  if (text.open(QIODevice::ReadOnly)) {
    QString lines = QString::fromUtf8(text.readAll());
    if (lines.endsWith(u'\n')) lines.chop(1);  // the file's last line ends; the memo's does not
    Pomoc->setPlainText(lines);
  }
}
