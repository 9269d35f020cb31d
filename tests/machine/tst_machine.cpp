// The main window on real serial drivers, run by the test machine (run.sh): inside it on the
// 16550A UART in loopback (TOVIK_MACHINE_UART), every frame and rate the settings dialog offers
// set through the program, the status line against what the driver reads back, bytes sent and
// received back, and the switches against the lamps; on the host, the default frame sent to the
// machine's display through the far end of its UART (TOVIK_MACHINE_LINE). Elsewhere it skips.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

#include "common/ErrorBox.h"
#include "common/QtText.h"
#include "composer/AppWindows.h"
#include "composer/ZTRTp.h"
#include "help/Pomoc.h"
#include "monitor/Terminal.h"
#include "serial/ControlLinesPanel.h"
#include "serial/SerialBasic.h"
#include "serial/core/CarriedLine.h"
#include "serial/core/SerialPort.h"
#include "tests/support/LeftClosed.h"
#include "tests/support/qt/ModalCloser.h"
#include "tests/support/qt/TestMain.h"

using support::qt::ModalCloser;

namespace {

// The UART's own loop: the modem control outputs come back as the status inputs, the
// transmitted bytes as received ones.
constexpr int kLoop = 0x8000;

QString uart, line;
int holder = -1;  // keeps the loop set while the program opens and closes the port
uint64_t firstLine = 0;

const TerminalLines& Lines() {
  return Fterminal->Terminal->Lines();
}
size_t LineCount() {
  return size_t(Lines().FirstNumber() + Lines().Count() - firstLine);
}
QByteArray Line(size_t i) {
  const std::string_view line = Lines().Line(size_t(firstLine - Lines().FirstNumber()) + i);
  return QByteArray(line.data(), qsizetype(line.size()));
}
void SkipEarlierLines() {
  QCoreApplication::processEvents();
  firstLine = Lines().FirstNumber() + Lines().Count();
}

QStringList PortLineTexts() {
  static const QRegularExpression shape(
      QStringLiteral("^    Port  \\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d : (.*)$"));
  QStringList out;
  for (size_t i = 0; i < LineCount(); ++i) {
    const QByteArray bytes = Line(i);
    const QRegularExpressionMatch m =
        shape.match(FromCp1250(std::string_view(bytes.constData(), size_t(bytes.size()))));
    if (m.hasMatch()) out.append(m.captured(1));
  }
  return out;
}

// The bytes of every received record's dump lines since the last skip.
QByteArray Received() {
  QByteArray out;
  bool inReceived = false;
  for (size_t i = 0; i < LineCount(); ++i) {
    const QByteArray line = Line(i);
    if (!line.startsWith(' ') || line.startsWith("    ")) {
      inReceived = line.startsWith("    Odebrane");
      continue;
    }
    if (!inReceived) continue;
    const QByteArray hex = line.left(line.indexOf(" : "));
    for (const QByteArray& pair : hex.split(' '))
      if (!pair.isEmpty()) out.append(char(pair.toInt(nullptr, 16)));
  }
  return out;
}

// What the driver reports the line carries, read on the test's own descriptor.
struct Reported {
  uint32_t baud = 0;
  QString frame;
};
Reported ReadBack() {
  struct termios2 t {};
  Reported r;
  if (ioctl(holder, TCGETS2, &t) != 0) return r;
  r.baud = t.c_ospeed;
  const int bits = (t.c_cflag & CSIZE) == CS5   ? 5
                   : (t.c_cflag & CSIZE) == CS6 ? 6
                   : (t.c_cflag & CSIZE) == CS7 ? 7
                                                : 8;
  char parity = 'N';
  if (t.c_cflag & PARENB) {
    if (t.c_cflag & CMSPAR)
      parity = t.c_cflag & PARODD ? 'M' : 'S';
    else
      parity = t.c_cflag & PARODD ? 'O' : 'E';
  }
  r.frame = QString::number(bits) + QChar::fromLatin1(parity) + (t.c_cflag & CSTOPB ? "2" : "1");
  return r;
}

// Chooses items in the settings dialog by their texts and presses "OK".
void Choose(const QMap<QString, QString>& items) {
  ModalCloser closer([&](QDialog* dialog) {
    for (auto it = items.begin(); it != items.end(); ++it) {
      auto* list = dialog->findChild<QComboBox*>(it.key());
      const int index = list ? list->findText(it.value()) : -1;
      if (index >= 0) list->setCurrentIndex(index);
    }
    dialog->accept();
  });
  QTest::mouseClick(Form1->BasicSettingsBtn, Qt::LeftButton);
}

QStringList Items(const char* name) {
  TSerialBasicDLG dialog;
  QStringList out;
  auto* list = dialog.findChild<QComboBox*>(name);
  for (int i = 0; list && i < list->count(); ++i) out.append(list->itemText(i));
  return out;
}

QString Status() {
  return Form1->PortStatus->toolTip();
}

bool Lit(QLabel* lamp) {
  return lamp->text().startsWith(QChar(0x25CF));
}

}  // namespace

class TestMachine : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void frames_data();
  void frames();
  void rates_data();
  void rates();
  void bytesComeBack();
  void switchesLightLamps();
  void sendsFrame();
};

void TestMachine::initTestCase() {
  uart = qEnvironmentVariable("TOVIK_MACHINE_UART");
  line = qEnvironmentVariable("TOVIK_MACHINE_LINE");
  if (uart.isEmpty() && line.isEmpty())
    QSKIP("neither TOVIK_MACHINE_UART nor TOVIK_MACHINE_LINE is set (tests/machine/run.sh)");
  if (uart.isEmpty()) return;
  holder = open(uart.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  QVERIFY2(holder >= 0, qPrintable(uart));
  int loop = kLoop;
  QVERIFY(ioctl(holder, TIOCMBIS, &loop) == 0);
}

// The loop cleared: the port's next user, the display, talks to the host.
void TestMachine::cleanupTestCase() {
  if (holder < 0) return;
  int loop = kLoop;
  ioctl(holder, TIOCMBIC, &loop);
  close(holder);
}

void TestMachine::init() {
  SetApplicationTitle(QString(kTovikTitle));
  SerialBasicDLG = new TSerialBasicDLG;
  Fpomoc = new TFpomoc;
  Fterminal = new TFterminal;
  Form1 = new TForm1({Fterminal->Records(), *Fterminal, *Fpomoc, *SerialBasicDLG});
  Form1->show();
  TSerialPort& port = *Form1->SerialPort1;
  port.SetActive(false);
  port.SetCommPort((uart.isEmpty() ? line : uart).toStdString());
  port.SetActive(true);
  QVERIFY(port.Active());
  SkipEarlierLines();
}

void TestMachine::cleanup() {
  support::LeaveClosedOnDefaults(*Form1->SerialPort1);
  DestroyWindows();
}

void TestMachine::frames_data() {
  QTest::addColumn<QString>("dataItem");
  QTest::addColumn<QString>("parityItem");
  QTest::addColumn<QString>("stopItem");
  const QStringList data = Items("CBData"), parity = Items("CBParity"), stop = Items("CBStop");
  for (const QString& d : data)
    for (const QString& p : parity)
      QTest::newRow(qPrintable(d + " " + p)) << d << p << stop.value(0);
  for (const QString& s : stop)
    for (const QString& d : {data.value(0), data.value(data.size() - 1)})
      QTest::newRow(qPrintable(d + " " + s)) << d << parity.value(0) << s;
}

// What the driver takes shows as it reads back; what Linux cannot do is told as refused.
void TestMachine::frames() {
  if (uart.isEmpty()) QSKIP("TOVIK_MACHINE_UART names no UART");
  QFETCH(QString, dataItem);
  QFETCH(QString, parityItem);
  QFETCH(QString, stopItem);
  Choose({{"CBData", dataItem}, {"CBParity", parityItem}, {"CBStop", stopItem}});
  TSerialPort& port = *Form1->SerialPort1;
  const Reported r = ReadBack();
  const bool refused = port.DataBits() == 4 || port.StopBits() == serial::StopBits::kOneAndHalf;
  const QString name = "Port " + uart + "   ";
  if (refused) {
    QVERIFY2(Status().startsWith(name + "9600 8N1   otwarty   |   odrzucone ustawieni"),
             qPrintable(Status()));
    QCOMPARE(r.frame, QStringLiteral("8N1"));
    QVERIFY2(PortLineTexts().join('\n').contains(QStringLiteral("odrzucone")),
             qPrintable(PortLineTexts().join('\n')));
    return;
  }
  const QString asked =
      QString::number(port.DataBits()) +
      QChar::fromLatin1(serial::NameOf(serial::kParityNames, port.ParityType())->letter) +
      QString::fromLatin1(serial::NameOf(serial::kStopBitsNames, port.StopBits())->text);
  QCOMPARE(r.frame, asked);  // the 8250 takes every frame Linux can ask for
  QCOMPARE(Status(), name + "9600 " + r.frame + "   otwarty");
}

void TestMachine::rates_data() {
  QTest::addColumn<uint>("rate");
  for (const QString& item : Items("CBBaud")) {
    const uint rate = item.section(' ', 0, 0).toUInt();
    if (rate) QTest::newRow(qPrintable(item)) << rate;
  }
}

// A rate past the UART's reach falls back; the status line and the port line say so.
void TestMachine::rates() {
  if (uart.isEmpty()) QSKIP("TOVIK_MACHINE_UART names no UART");
  QFETCH(uint, rate);
  Choose({{"CBBaud", QString::number(rate)}});
  QCOMPARE(Form1->SerialPort1->BaudRate(), rate);
  const Reported r = ReadBack();
  const bool off = serial::RateOff(rate, r.baud);
  const QString shown = QString::number(r.baud) + (off ? " zamiast " + QString::number(rate) : "");
  QCOMPARE(Status(), "Port " + uart + "   " + shown + " 8N1   otwarty");
  if (rate > 115200) {
    QVERIFY2(off, qPrintable(Status()));
    QVERIFY2(PortLineTexts().contains("linia pracuje z " + shown + " 8N1"),
             qPrintable(PortLineTexts().join('\n')));
  } else {
    QVERIFY2(!off, qPrintable(Status()));
  }
}

// The default frame and every byte value leave and come back through the UART's loop.
void TestMachine::bytesComeBack() {
  if (uart.isEmpty()) QSKIP("TOVIK_MACHINE_UART names no UART");
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  const QByteArray frame = QByteArray::fromHex("023030303030303132333403");
  QTRY_COMPARE_WITH_TIMEOUT(Received(), frame, 20000);
  SkipEarlierLines();
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(char(i));
  QCOMPARE(Form1->SerialPort1->Send(std::string_view(all.constData(), size_t(all.size()))),
           serial::SendBlock::kNone);
  QTRY_COMPARE_WITH_TIMEOUT(Received().size(), all.size(), 20000);
  QCOMPARE(Received(), all);
}

// DTR drives DSR and RTS drives CTS in the loop: each switch turns its lamp off and on, with
// its port lines.
void TestMachine::switchesLightLamps() {
  if (uart.isEmpty()) QSKIP("TOVIK_MACHINE_UART names no UART");
  ControlLinesPanel* row = Form1->ControlLines;
  QTRY_VERIFY2_WITH_TIMEOUT(Lit(row->DsrLamp) && Lit(row->CtsLamp),
                            qPrintable(row->DsrLamp->text() + " " + row->CtsLamp->text()), 10000);
  const struct {
    QAbstractButton* sw;
    QLabel* lamp;
    QString control, status;
  } pairs[] = {{row->DtrSwitch, row->DsrLamp, "DTR", "DSR"},
               {row->RtsSwitch, row->CtsLamp, "RTS", "CTS"}};
  for (const auto& p : pairs) {
    SkipEarlierLines();
    QTest::mouseClick(p.sw, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!Lit(p.lamp), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(PortLineTexts().contains(p.status + QStringLiteral(" wyłączony")),
                             10000);
    QVERIFY(PortLineTexts().contains(p.control + QStringLiteral(" wyłączony przez operatora")));
    QTest::mouseClick(p.sw, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Lit(p.lamp), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(PortLineTexts().contains(p.status + QStringLiteral(" włączony")),
                             10000);
  }
}

// The default frame leaves whole; the host's script reads what the display made of it.
void TestMachine::sendsFrame() {
  if (line.isEmpty()) QSKIP("TOVIK_MACHINE_LINE names no line");
  QTest::mouseClick(Form1->SendBtn, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer1->isActive(), 20000);
  QTRY_VERIFY_WITH_TIMEOUT(!Form1->SerialPort1->SendInProgress(), 20000);
  QVERIFY(LineCount() >= 2);
  QVERIFY2(Line(0).startsWith("Wyslane [1]"), Line(0).constData());
  QVERIFY(PortLineTexts().isEmpty());  // no failure or time-out
}

TOVIK_TEST_MAIN(TestMachine)

#include "tst_machine.moc"
