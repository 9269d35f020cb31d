// The window's port choice, for a display without a line of its own (Windows): "COM1" to "COM8"
// and the ports present in a list read anew at each opening, or a name typed, opened with the
// display's settings, its state in the window, and a port not there yet waited for. Over ptys
// here.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "display/DisplayWindow.h"
#include "tests/support/linux/PtyPair.h"
#include "ui_DisplayWindow.h"

namespace {

// The ports "present": each name with its description, changed by the test between openings.
using Ports = QList<QStringList>;
PortNameSource Source(std::shared_ptr<Ports> ports) {
  return [ports](const PortNameSink& found) {
    for (const QStringList& port : *ports) found(port[0], port[1]);
  };
}

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items.append(list->itemText(i));
  return items;
}

}  // namespace

class TestDisplayChoice : public QObject {
  Q_OBJECT

 private slots:
  void chosenPortOpensAndShowsFrames();
  void listReadAtEachOpening();
  void absentPortWaitedFor();
  void typedNameOpens();
};

void TestDisplayChoice::chosenPortOpensAndShowsFrames() {
  support::PtyPair pty;
  QVERIFY(pty.ok());
  const QString path = QString::fromStdString(pty.path());
  display::Session session(protocol::ExpectedFormat{});
  TDisplayWindow window(session, QString());
  window.ChoosePort(
      display::LineSettings{},
      Source(std::make_shared<Ports>(
          Ports{{path, "USB Serial Port"}, {"COM3", "Communications Port"}, {"COM1", ""}})));
  QVERIFY(window.ui->LineLabel->isHidden());
  for (QWidget* w : std::initializer_list<QWidget*>{window.ui->PortLabel, window.ui->PortList,
                                                    window.ui->OpenPort, window.ui->PortStatus})
    QVERIFY(!w->isHidden());
  // As the port settings dialog offers them: COM1 to COM8 first, then those present, once.
  QCOMPARE(Items(window.ui->PortList), FixedPortNames() + QStringList{path});
  QCOMPARE(window.ui->PortList->itemData(8, Qt::ToolTipRole).toString(),
           QStringLiteral("USB Serial Port"));
  QCOMPARE(window.ui->PortList->itemData(2, Qt::ToolTipRole).toString(),
           QStringLiteral("Communications Port"));
  QVERIFY(window.ui->PortList->itemData(0, Qt::ToolTipRole).isNull());
  // The first port present is the first choice.
  QCOMPARE(window.ui->PortList->currentText(), path);

  QTest::mouseClick(window.ui->OpenPort, Qt::LeftButton);
  QCOMPARE(window.ui->PortStatus->text(), "Port " + path + "   9600 8N1   otwarty");

  const std::string frame =
      "\x02"
      "000000"
      "1234\x03";
  QVERIFY(pty.Write(frame));
  QTRY_COMPARE_WITH_TIMEOUT(session.CurrentFace().shown, std::string("    1234"), 10000);
}

void TestDisplayChoice::listReadAtEachOpening() {
  auto ports = std::make_shared<Ports>(Ports{{"COM3", ""}, {"COM14", ""}});
  display::Session session(protocol::ExpectedFormat{});
  TDisplayWindow window(session, QString());
  window.ChoosePort(display::LineSettings{}, Source(ports));
  window.show();
  window.ui->PortList->setCurrentIndex(window.ui->PortList->findText("COM14"));
  // An adapter plugged in meanwhile; the chosen one stays chosen.
  *ports = {{"COM3", ""}, {"COM14", ""}, {"COM17", "USB Serial Port"}};
  window.ui->PortList->showPopup();
  window.ui->PortList->hidePopup();
  QCOMPARE(Items(window.ui->PortList), FixedPortNames() + QStringList({"COM14", "COM17"}));
  QCOMPARE(window.ui->PortList->currentText(), QStringLiteral("COM14"));
  // The chosen one went: it is no longer listed, and the box still holds it.
  *ports = {{"COM3", ""}};
  window.ui->PortList->showPopup();
  window.ui->PortList->hidePopup();
  QCOMPARE(Items(window.ui->PortList), FixedPortNames());
  QCOMPARE(window.ui->PortList->currentText(), QStringLiteral("COM14"));
}

void TestDisplayChoice::absentPortWaitedFor() {
  QTemporaryDir dir;
  support::PtyPair pty;
  QVERIFY(dir.isValid() && pty.ok());
  const QString link = dir.filePath("adapter");
  display::Session session(protocol::ExpectedFormat{});
  TDisplayWindow window(session, QString());
  window.ChoosePort(display::LineSettings{}, Source(std::make_shared<Ports>(Ports{{link, ""}})));
  QTest::mouseClick(window.ui->OpenPort, Qt::LeftButton);
  QCOMPARE(window.ui->PortStatus->text(), "Port " + link +
                                              "   9600 8N1   nie otwarty: brak urządzenia " + link +
                                              "; czekam na urządzenie");

  // The device comes: the component opens it, and the window says so.
  QCOMPARE(symlink(pty.path().c_str(), link.toLocal8Bit().constData()), 0);
  QTRY_COMPARE_WITH_TIMEOUT(window.ui->PortStatus->text(), "Port " + link + "   9600 8N1   otwarty",
                            10000);
}

// A port that the system does not list (under Wine a mapped one) is typed and opened.
void TestDisplayChoice::typedNameOpens() {
  support::PtyPair pty;
  QVERIFY(pty.ok());
  const QString path = QString::fromStdString(pty.path());
  display::Session session(protocol::ExpectedFormat{});
  TDisplayWindow window(session, QString());
  window.ChoosePort(display::LineSettings{}, Source(std::make_shared<Ports>()));
  window.show();
  QCOMPARE(window.ui->PortList->currentText(), QStringLiteral("COM1"));
  QLineEdit* typed = window.ui->PortList->lineEdit();
  QVERIFY(typed);
  typed->selectAll();
  QTest::keyClicks(typed, path);
  // Reading the list again keeps what was typed.
  window.ui->PortList->showPopup();
  window.ui->PortList->hidePopup();
  QCOMPARE(window.ui->PortList->currentText(), path);
  QTest::mouseClick(window.ui->OpenPort, Qt::LeftButton);
  QCOMPARE(window.ui->PortStatus->text(), "Port " + path + "   9600 8N1   otwarty");
}

QTEST_MAIN(TestDisplayChoice)
#include "tst_display_choice.moc"
