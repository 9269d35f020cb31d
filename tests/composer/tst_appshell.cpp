// The message boxes, the error guard, the code page conversions and the end of the program.
#include "common/ErrorBox.h"
#include "common/QtText.h"
#include "composer/AppShell.h"
#include "composer/StrToInt.h"
#include "tests/support/qt/ModalCloser.h"

#include <QScreen>
#include <QtTest>

using support::qt::ModalCloser;

// Qt Test runs the private slots in order, initTestCase first; a slot with a matching _data
// function runs once for each row of its table.
class TestAppShell : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { SetApplicationTitle(QString(kTovikTitle)); }
  void toCp1250_data();
  void toCp1250();
  void fromCp1250();
  void plainMessage();
  void messageBoxCentred();
  void guardShowsConversionError();
  void fullStopNotDoubled();
  void mainWindowCloseEndsLoop();
};

void TestAppShell::toCp1250_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("ascii") << QStringLiteral("$02ab") << QByteArray("$02ab");
  QTest::newRow("polish") << QStringLiteral("ąćęłńóśźżĄŁ")
                          << QByteArray::fromHex("b9e6eab3f1f39c9fbfa5a3");
  QTest::newRow("euro") << QStringLiteral("€") << QByteArray::fromHex("80");
  QTest::newRow("lacking") << QStringLiteral("a中b") << QByteArray("a?b");
  QTest::newRow("outside the BMP") << QStringLiteral("x😀y") << QByteArray("x?y");
  // The zero is joined on as a QChar and the expected bytes carry their length 3, since a plain C
  // string would end at the zero.
  QTest::newRow("zero kept") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("中"))
                             << QByteArray("a\0?", 3);
  QTest::newRow("empty") << QString() << QByteArray();
}

void TestAppShell::toCp1250() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  const std::string out = ToCp1250(text);
  // Built from pointer and size, so that a zero byte inside the result is compared too.
  QCOMPARE(QByteArray(out.data(), qsizetype(out.size())), bytes);
}

void TestAppShell::fromCp1250() {
  const QByteArray bytes = QByteArray::fromHex("b9a57f00");
  QCOMPARE(FromCp1250(std::string_view(bytes.constData(), size_t(bytes.size()))),
           QString(QStringLiteral("ąĄ\x7f") + QChar(0)));
}

void TestAppShell::plainMessage() {
  // The closer must exist before the message is shown: the box is modal, and somebody has to close
  // it for the test to go on.
  ModalCloser closer;
  ShowMessage(QStringLiteral("Za dlugi ciąg danych!"));
  QCOMPARE(closer.boxes.size(), 1);
  QCOMPARE(closer.boxes[0].title, QString(kTovikTitle));
  QCOMPARE(closer.boxes[0].text, QStringLiteral("Za dlugi ciąg danych!"));
  QCOMPARE(closer.boxes[0].icon, QMessageBox::NoIcon);
  QCOMPARE(closer.boxes[0].buttons, 1);
}

void TestAppShell::messageBoxCentred() {
  QPoint centre, screenCentre = QGuiApplication::primaryScreen()->geometry().center();
  // Queued before the call below, because the box runs its own event loop and the timer can fire
  // only there.
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    QVERIFY(box);
    centre = box->frameGeometry().center();
    box->close();
  });
  ShowMessage(QStringLiteral("Za dlugi ciąg danych!"));
  // The distance is the sum of the horizontal and vertical offsets, so one pixel off each way
  // still passes; centres are whole pixels and may round.
  QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
           qPrintable(QStringLiteral("box centre %1,%2").arg(centre.x()).arg(centre.y())));
}

void TestAppShell::guardShowsConversionError() {
  ModalCloser closer;
  bool after = false;
  // The conversion error leaves the lambda before after is set, and Guarded turns it into a
  // critical box. The exception's text has no full stop; the box adds one.
  Guarded([&] {
    StrToInt("$G1");
    after = true;
  });
  QVERIFY(!after);
  QCOMPARE(closer.boxes.size(), 1);
  QCOMPARE(closer.boxes[0].text, QStringLiteral("'$G1' is not a valid integer value."));
  QCOMPARE(closer.boxes[0].title, QString(kTovikTitle));
  QCOMPARE(closer.boxes[0].icon, QMessageBox::Critical);
  QCOMPARE(closer.boxes[0].buttons, 1);
  // The program goes on: the next handler runs normally.
  Guarded([&] { after = true; });
  QVERIFY(after);
  QCOMPARE(closer.boxes.size(), 1);
}

// The text already ends with a full stop, so none is added. Its bytes are code page 1250, B3 for ł
// and BF for ż, and the box must show them as Unicode.
void TestAppShell::fullStopNotDoubled() {
  ModalCloser closer;
  Guarded([] {
    throw std::runtime_error(
        "Za\xb3o\xbf"
        "ono.");
  });
  QCOMPARE(closer.boxes.size(), 1);
  QCOMPARE(closer.boxes[0].text, QStringLiteral("Założono."));
}

// Closing another window must leave the loop running, while closing the main one must end it even
// though the other is visible again. That second part rules out Qt's own quit on the last closed
// window as the cause.
void TestAppShell::mainWindowCloseEndsLoop() {
  QWidget mainWindow;
  QWidget other;
  mainWindow.show();
  other.show();
  QuitWhenClosed(&mainWindow);
  bool aliveAfterOtherClosed = false;
  bool otherShownAtMainClose = false;
  // Each step is posted by the one before, after whatever the previous close posted.
  QTimer::singleShot(0, &other, [&] {
    other.close();
    QTimer::singleShot(0, &other, [&] {
      aliveAfterOtherClosed = true;
      other.show();
      QTimer::singleShot(0, &mainWindow, [&] {
        otherShownAtMainClose = other.isVisible();
        mainWindow.close();
      });
    });
  });
  // A safety net against a hang, not a measurement.
  QTimer guard;
  guard.setSingleShot(true);
  // Status 2 makes the comparison with 0 below fail, instead of leaving the test waiting for ever.
  connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
  guard.start(10000);
  QCOMPARE(QCoreApplication::exec(), 0);
  QVERIFY(aliveAfterOtherClosed);
  QVERIFY(otherShownAtMainClose);
}

// Creates the QApplication that the widgets and message boxes here need.
QTEST_MAIN(TestAppShell)
#include "tst_appshell.moc"
