// The floor of start-up under Wine: the least a Qt Widgets window takes to show, built with the
// same toolkit as Tovik and run from its installed folder. A label, so that a font is loaded too.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QLabel window(QStringLiteral("Zażółć gęślą jaźń"));
  window.setWindowTitle(QStringLiteral("Tovik start-up floor"));
  window.resize(637, 321);  // the main window's size
  window.show();
  return application.exec();
}
