// The window's port choice, for a display without a line of its own (Windows): the ports
// present in a list read anew at each opening, the chosen one opened with the display's
// settings, its state in the window, and a port not there yet waited for. Over ptys here.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "display/DisplayWindow.h"
#include "tests/support/PtyPair.h"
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
};

void TestDisplayChoice::chosenPortOpensAndShowsFrames() {
  support::PtyPair pty;
  QVERIFY(pty.ok());
  const QString path = QString::fromStdString(pty.path());
  display::Session session(protocol::ExpectedFormat{});
  TDisplayWindow window(session, QString());
  window.ChoosePort(
      display::LineSettings{},
      Source(std::make_shared<Ports>(Ports{{"COM1", ""}, {path, "USB Serial Port"}})));
  QVERIFY(window.ui->LineLabel->isHidden());
  for (QWidget* w : std::initializer_list<QWidget*>{window.ui->PortLabel, window.ui->PortList,
                                                    window.ui->OpenPort, window.ui->PortStatus})
    QVERIFY(!w->isHidden());
  QCOMPARE(Items(window.ui->PortList), (QStringList{"COM1", path}));
  QCOMPARE(window.ui->PortList->itemData(1, Qt::ToolTipRole).toString(),
           QStringLiteral("USB Serial Port"));
  QVERIFY(window.ui->PortList->itemData(0, Qt::ToolTipRole).isNull());

  window.ui->PortList->setCurrentIndex(1);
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
  auto ports = std::make_shared<Ports>(Ports{{"COM3", ""}, {"COM4", ""}});
  display::Session session(protocol::ExpectedFormat{});
  TDisplayWindow window(session, QString());
  window.ChoosePort(display::LineSettings{}, Source(ports));
  window.show();
  window.ui->PortList->setCurrentIndex(1);
  // An adapter plugged in meanwhile; the chosen one stays chosen.
  *ports = {{"COM3", ""}, {"COM4", ""}, {"COM7", "USB Serial Port"}};
  window.ui->PortList->showPopup();
  window.ui->PortList->hidePopup();
  QCOMPARE(Items(window.ui->PortList), (QStringList{"COM3", "COM4", "COM7"}));
  QCOMPARE(window.ui->PortList->currentText(), QStringLiteral("COM4"));
  // The chosen one went.
  *ports = {{"COM3", ""}};
  window.ui->PortList->showPopup();
  window.ui->PortList->hidePopup();
  QCOMPARE(Items(window.ui->PortList), QStringList{"COM3"});
  QCOMPARE(window.ui->PortList->currentText(), QStringLiteral("COM3"));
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

QTEST_MAIN(TestDisplayChoice)
#include "tst_display_choice.moc"
