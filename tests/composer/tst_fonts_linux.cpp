// The forms' fonts resolve to the metric-compatible Liberation fonts: Arial and Courier New
// through fontconfig, the two it has no stand-in for through our substitutions.
#include <QFont>
#include <QFontInfo>
#include <QTest>

#include "composer/AppShell.h"

class TestFontsLinux : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { SubstituteFonts(); }
  void standIns_data();
  void standIns();
};

void TestFontsLinux::standIns_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<QString>("shownWith");
  QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                 << "Liberation Sans";
  QTest::newRow("Arial Black") << "Arial Black"
                               << "Liberation Sans";
  QTest::newRow("Arial") << "Arial"
                         << "Liberation Sans";
  QTest::newRow("Courier New") << "Courier New"
                               << "Liberation Mono";
}

void TestFontsLinux::standIns() {
  QFETCH(QString, family);
  QFETCH(QString, shownWith);
  QCOMPARE(QFontInfo(QFont(family)).family(), shownWith);
}

QTEST_MAIN(TestFontsLinux)
#include "tst_fonts_linux.moc"
