/*
 * Drives the port settings dialog as an operator would, with keys and mouse, and checks what it
 * shows and what it writes to a port. A test makes the dialog over a source of port names and a
 * Link, which holds a port with its clock, hand-off and store and records the names it is asked to
 * open. PortToDialog fills the controls from the port and, after OK, DialogToPort writes them back
 * and opens it; Exec runs that sequence around a modal showing. Tests that need a working line use
 * a pty, the others refuse every open.
 */
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/ErrorBox.h"
#include "serial/QtPortServices.h"
#include "serial/SerialBasic.h"
#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/qt/FarEnd.h"
#include "tests/support/qt/ModalCloser.h"
#include "tests/support/qt/TestMain.h"

namespace {

using support::qt::FarEnd;
using support::qt::ModalCloser;

// The dialog under test stays; only message boxes are closed.
void LeaveDialogs(QDialog*) {}

// The real device back end, with a record of every open the component asks for; or, where
// a test must not touch the machine's own ports, one that refuses every open.
class RecordingFactory : public serial::DeviceFactory {
 public:
  // The record belongs to the caller and must outlive the factory. Without real devices system_
  // stays null, which is what makes Open refuse.
  RecordingFactory(std::vector<std::string>& opened, bool real)
      : opened_(opened), system_(real ? serial::MakeSystemDeviceFactory() : nullptr) {}
  std::unique_ptr<serial::Device> Open(const std::string& portName,
                                       serial::OpenFailure& why) override {
    // Noted before the attempt, so a refused open counts as well and tests can tell how often the
    // port tried.
    opened_.push_back(portName);
    // Set beforehand so that the refusal, which returns null without asking the system, still
    // carries a reason.
    why.fault = serial::OpenFault::kNoDevice;
    return system_ ? system_->Open(portName, why) : nullptr;
  }
  // Never watched: a name that does not open stays as it is.
  bool Present(const std::string&) override { return false; }

 private:
  std::vector<std::string>& opened_;
  std::unique_ptr<serial::DeviceFactory> system_;
};

// A port component with everything it needs; the port goes first when it ends.
struct Link {
  // Members are built in the order they are declared, so the record, the clock, the hand-off and
  // the store exist before the port that gets them.
  explicit Link(bool realDevices)
      : port(std::make_unique<RecordingFactory>(opened, realDevices), clock, handOff, store) {
    // Gathers the clusters in the order they arrive. The handler holds this Link's address, so a
    // Link must stay where it was made.
    port.OnRxClusterEvent = [this](TSerialPort* sender) { received += sender->TakeNextCluster(); };
  }
  std::vector<std::string> opened;
  serial::SteadyClock clock;
  serial::qt::GuiHandOff handOff;
  support::MemoryStore store;
  std::string received;
  TSerialPort port;
};

// The source keeps its own copy of the names, as the dialog asks it again at each showing and each
// detection.
PortNameSource Names(const QStringList& names) {
  return [names](const PortNameSink& found) {
    for (const QString& name : names) found(name, QString());
  };
}

// A source that finds two ports and then fails to read the rest.
void FailingPorts(const PortNameSink& found) {
  // Two names come before the failure, so a test can see whether what was already found is kept.
  found("ttyUSB0", QString());
  found("ttyS4", QString());
  throw std::runtime_error("Nie mozna odczytac listy portow");
}

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items.append(list->itemText(i));
  return items;
}

// The items CBPort holds whatever the source finds; the tests expect other names behind these
// eight.
const QStringList kComPorts{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};

}  // namespace

class TestSerialBasic : public QObject {
  Q_OBJECT

 private:
  // Made anew before each test; tests that need ports of their own replace it with a dialog over
  // another source.
  std::unique_ptr<TSerialBasicDLG> dlg;
  template <typename T>
  T* Child(const char* name) const {
    // Looks by type and object name together. A missing control ends the whole run, as the callers
    // use the pointer without a check.
    T* child = dlg->findChild<T*>(name);
    if (!child) qFatal("no control %s", name);
    return child;
  }
  QComboBox* List(const char* name) const { return Child<QComboBox>(name); }
  // Runs the dialog modally the way the main window does; act works inside it.
  int Exec(TSerialPort& port, const std::function<void()>& act);

 private slots:
  void init();
  void cleanup();

  void form();
  void minimisedWhileModalComesBack();
  void listItems_data();
  void listItems();
  void accelerators_data();
  void accelerators();
  void tabOrder();
  void centredAtEachShowing();
  void itemsNotCut();

  void portToDialog_data();
  void portToDialog();
  void chosenItemWritten_data();
  void chosenItemWritten();
  void portListInCBPort_data();
  void portListInCBPort();
  void descriptionsInTooltips();

  void okOpensClosedPortByTypedPath();
  void okOnOpenPortUnchangedTouchesNothing();
  void longPathShowsItsStart();
  void okRefusesAnEmptyPortName_data();
  void okRefusesAnEmptyPortName();
  void okWithChangedNameReopens();
  void closingWithoutOkChangesNothing_data();
  void closingWithoutOkChangesNothing();

  void portListErrorWhileShowing();

  void detectPortsTwice();
  void detectNothing();
  void detectError();
};

// Fills the dialog from the port, runs act inside the modal loop and writes back on Accepted
// alone. The result of exec is returned, so a test can tell OK from the other ways out.
int TestSerialBasic::Exec(TSerialPort& port, const std::function<void()>& act) {
  dlg->Memo1->clear();
  dlg->PortToDialog(port);
  // exec blocks, so act has to be queued before it; a timer of 0 ms fires once the dialog's own
  // loop runs. The dialog is the timer's context, so nothing fires if it is destroyed first.
  QTimer::singleShot(0, dlg.get(), [this, act] {
    // Whatever act did or failed, the dialog must not stay open and hang the test.
    const auto closeAnyway = qScopeGuard([this] {
      // -1 is neither Accepted nor Rejected, so a test that compares the result notices when act
      // did not close the dialog itself. The guard also runs when a failed check leaves the lambda
      // early.
      if (dlg->isVisible()) dlg->done(-1);
    });
    QVERIFY(dlg->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), dlg.get());
    act();
  });
  const int result = dlg->exec();
  if (result == QDialog::Accepted) dlg->DialogToPort(port);
  return result;
}

// With a source that finds nothing, CBPort starts with the eight fixed names.
void TestSerialBasic::init() {
  dlg = std::make_unique<TSerialBasicDLG>(nullptr, Names({}));
}

void TestSerialBasic::cleanup() {
  dlg.reset();
}

// A window manager that offers the dialog a minimise button anyway (openbox): pressed, the
// modal dialog would hide while every other window waits for it.
void TestSerialBasic::minimisedWhileModalComesBack() {
  bool minimised = false, back = false;
  QTimer poll;
  QTimer::singleShot(0, dlg.get(), [&] {
    // Done from inside exec, as the dialog has to be modal when it is minimised.
    dlg->setWindowState(Qt::WindowMinimized);
    // Read at once, before the loop gets a turn in which the dialog may undo it; otherwise the
    // test could not tell a window restored from one never minimised.
    minimised = dlg->isMinimized();
    poll.start(10);
  });
  QDeadlineTimer limit(5000);
  // Both outcomes end in reject, so exec returns either way; back then tells whether the dialog
  // reappeared or the 5 s ran out.
  connect(&poll, &QTimer::timeout, dlg.get(), [&] {
    back = dlg->isVisible() && !dlg->isMinimized();
    if (back || limit.hasExpired()) dlg->reject();
  });
  dlg->exec();
  QVERIFY(minimised);
  QVERIFY(back);
}

void TestSerialBasic::form() {
  QCOMPARE(dlg->windowTitle(), QStringLiteral("Ustawienia portu szeregowego"));
  // Equal minimum and maximum keep the operator from resizing the dialog.
  QCOMPARE(dlg->minimumSize(), QSize(490, 169));
  QCOMPARE(dlg->maximumSize(), QSize(490, 169));
  dlg->show();
  // Checked once shown, when the layout could have asked for more room.
  QCOMPARE(dlg->size(), QSize(490, 169));
  const Qt::WindowFlags flags = dlg->windowFlags();
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
  QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
  QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));

  QCOMPARE(dlg->palette().color(QPalette::Window), QColor(0, 0, 128));
  QCOMPARE(dlg->font().family(), QStringLiteral("Arial"));
  // A size in pixels does not grow with the screen's resolution, so the text keeps fitting the
  // fixed dialog.
  QCOMPARE(dlg->font().pixelSize(), 13);
  for (const char* name : {"Label3", "Label4", "Label5", "Label6", "Label7", "Label8"}) {
    const QLabel* label = Child<QLabel>(name);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(label->font().pixelSize(), 13);
    // Both geometries are in the coordinates of the parent, so the comparison holds for controls
    // that share one.
    QVERIFY(Child<QFrame>("Bevel1")->geometry().contains(label->geometry()));
  }
  for (const char* name : {"CBPort", "CBBaud", "CBParity", "CBFlow", "CBData", "CBStop"})
    QVERIFY(Child<QFrame>("Bevel1")->geometry().contains(List(name)->geometry()));

  // The default button is what Enter presses from the lists and the port field, which the tests
  // below rely on.
  QVERIFY(Child<QPushButton>("OKBtn")->isDefault());
  QCOMPARE(Child<QPushButton>("OKBtn")->text(), QStringLiteral("OK"));
  QCOMPARE(Child<QPushButton>("CancelBtn")->text(), QStringLiteral("Anuluj"));
  QCOMPARE(Child<QPushButton>("Button1")->text(), QStringLiteral("Wykryj porty"));
  QCOMPARE(dlg->Memo1, Child<QPlainTextEdit>("Memo1"));
  QVERIFY(!dlg->Memo1->isReadOnly());
  QCOMPARE(dlg->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QVERIFY(dlg->Memo1->toPlainText().isEmpty());

  // The lists choose only, except CBPort on Linux, which also takes a typed device path.
  for (const char* name : {"CBBaud", "CBParity", "CBFlow", "CBData", "CBStop"})
    QVERIFY(!List(name)->isEditable());
  QCOMPARE(List("CBPort")->isEditable(), kPortNamesTyped);
}

void TestSerialBasic::listItems_data() {
  QTest::addColumn<QString>("list");
  QTest::addColumn<QStringList>("items");
  QTest::addColumn<QList<int>>("codes");  // what each item carries; none for the port names

  // Port names carry no code, and an empty list makes the test stop after the texts.
  QTest::newRow("CBPort") << "CBPort" << kComPorts << QList<int>{};
  // The codes are the rates themselves. 115000 is listed and 115200 is not, which decides what the
  // dialog shows for a port set to 115200.
  QTest::newRow("CBBaud") << "CBBaud" << QStringList{"110",   "300",   "600",    "1200",   "2400",
                                                     "4800",  "9600",  "14400",  "19200",  "38400",
                                                     "56000", "57600", "115000", "128000", "256000"}
                          << QList<int>{110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                        19200, 38400, 56000, 57600, 115000, 128000, 256000};
  QTest::newRow("CBParity") << "CBParity" << QStringList{"None (*)", "Odd", "Even", "Mark", "Space"}
                            << QList<int>{0, 1, 2, 3, 4};
  // The codes are the bits of serial::Flow, not positions: DSR-DTR is item 3 and carries 40.
  QTest::newRow("CBFlow") << "CBFlow" << QStringList{"None (*)", "XOn-XOff", "RTS-CTS", "DSR-DTR"}
                          << QList<int>{0, 896, 8196, 40};
  QTest::newRow("CBData") << "CBData" << QStringList{"4 Bit", "5 Bit", "6 Bit", "7 Bit", "8 Bit"}
                          << QList<int>{4, 5, 6, 7, 8};
  QTest::newRow("CBStop") << "CBStop" << QStringList{"1 Bit (*)", "1,5 Bits", "2 Bits"}
                          << QList<int>{0, 1, 2};
}

void TestSerialBasic::listItems() {
  QFETCH(QString, list);
  QFETCH(QStringList, items);
  QFETCH(QList<int>, codes);
  const QComboBox* combo = List(list.toLatin1().constData());
  QCOMPARE(Items(combo), items);
  if (codes.isEmpty()) return;
  // The code rides on the item, whatever its place in the list.
  QList<int> carried;
  for (int i = 0; i < combo->count(); ++i) {
    // An item without data would give 0 from toInt and pass for the code of "None (*)", so its
    // presence is checked first.
    QVERIFY2(combo->itemData(i).isValid(), qPrintable(combo->itemText(i)));
    carried.append(combo->itemData(i).toInt());
  }
  QCOMPARE(carried, codes);
}

// Each item is shown whole in its closed list (the drop-down is at least as wide).
void TestSerialBasic::itemsNotCut() {
  // Shown first, so that the style and the layout have given the lists their final fonts and
  // sizes.
  dlg->show();
  for (const char* name : {"CBPort", "CBBaud", "CBParity", "CBFlow", "CBData", "CBStop"}) {
    QComboBox* list = List(name);
    QStyleOptionComboBox option;
    option.initFrom(list);
    // initFrom fills in what all widgets share; whether the list is editable has to be added by
    // hand, as the style may place the text field differently then.
    option.editable = list->isEditable();
    // The style gives the room left for text, without the frame and the arrow, which the width of
    // the list would include.
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    for (int i = 0; i < list->count(); ++i) {
      const QString item = list->itemText(i);
      if (item.startsWith(u'/')) continue;  // a long typed path scrolls in its field
      const int width = list->fontMetrics().horizontalAdvance(item);
      QVERIFY2(width <= field.width(), qPrintable(QStringLiteral("%1: %2 needs %3 of %4")
                                                      .arg(name, item)
                                                      .arg(width)
                                                      .arg(field.width())));
    }
  }
}

void TestSerialBasic::accelerators_data() {
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("list");

  QTest::newRow("Port") << "Label3"
                        << "&Port" << int(Qt::Key_P) << "CBPort";
  QTest::newRow("Baudrate") << "Label4"
                            << "&Baudrate" << int(Qt::Key_B) << "CBBaud";
  // Parity answers to T because P already belongs to Port; two labels with one letter would share
  // the shortcut and not move the focus reliably.
  QTest::newRow("Parity") << "Label7"
                          << "Pari&ty" << int(Qt::Key_T) << "CBParity";
  QTest::newRow("Flowcontrol") << "Label8"
                               << "&Flowcontrol" << int(Qt::Key_F) << "CBFlow";
  QTest::newRow("Databits") << "Label5"
                            << "&Databits" << int(Qt::Key_D) << "CBData";
  QTest::newRow("Stop") << "Label6"
                        << "&Stop" << int(Qt::Key_S) << "CBStop";
}

void TestSerialBasic::accelerators() {
  QFETCH(QString, label);
  QFETCH(QString, text);
  QFETCH(int, key);
  QFETCH(QString, list);

  QCOMPARE(Child<QLabel>(label.toLatin1().constData())->text(), text);
  dlg->show();
  // Shortcuts work in the active window, so the key may not be sent before the window is.
  QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
  // Puts the focus on a control that is not the expected one, so the test cannot pass by where it
  // happened to be.
  Child<QPushButton>("OKBtn")->setFocus();
  QTest::keyClick(dlg.get(), Qt::Key(key), Qt::AltModifier);
  // Compares again and again for a while, as the focus may move a little after the key.
  QTRY_COMPARE(QApplication::focusWidget(), List(list.toLatin1().constData()));
}

void TestSerialBasic::tabOrder() {
  dlg->show();
  QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
  // Not the order on screen: both buttons come first, then the lists, then detection and its
  // result.
  const QStringList order{"OKBtn",  "CancelBtn", "CBData", "CBStop",  "CBParity",
                          "CBFlow", "CBPort",    "CBBaud", "Button1", "Memo1"};
  Child<QPushButton>("OKBtn")->setFocus();
  QStringList seen;
  // One step for each expected control, so a tab chain that goes in circles without Memo1 still
  // ends.
  for (int i = 0; i < order.size(); ++i) {
    QWidget* focus = QApplication::focusWidget();
    // The editable CBPort hands focus to its line edit.
    while (focus && focus->objectName().isEmpty()) focus = focus->parentWidget();
    seen.append(focus ? focus->objectName() : QString());
    // Leaves before Tab is pressed in Memo1, since a plain text edit takes Tab as text by default.
    if (seen.last() == "Memo1") break;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  QCOMPARE(seen, order);
}

void TestSerialBasic::centredAtEachShowing() {
  // The centre of the whole screen, panels included, not of the area left free by them.
  const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
  dlg->show();
  QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
  // One pixel is allowed for rounding, as a window of even size has no middle pixel. The frame
  // counts, so the title bar is part of what is centred.
  QVERIFY((dlg->frameGeometry().center() - centre).manhattanLength() <= 1);
  // Moved away and shown again: the second showing must centre anew and not return to where the
  // window was left.
  dlg->move(5, 7);
  dlg->hide();
  dlg->show();
  QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
  QVERIFY((dlg->frameGeometry().center() - centre).manhattanLength() <= 1);
}

// Each row sets a port, shows it and writes it back with no choice made. A setting the lists do
// not have falls to 9600, 8 bits or the first item, and OK then writes that value; a port name is
// kept instead.
void TestSerialBasic::portToDialog_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<uint>("baud");
  QTest::addColumn<int>("dataBits");
  QTest::addColumn<int>("stopBits");
  QTest::addColumn<int>("parity");
  QTest::addColumn<int>("flow");
  // Shown: CBPort, CBBaud, CBData texts, CBStop, CBParity, CBFlow indexes.
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QList<int>>("indexes");
  // Written on "OK": CommPort, then BaudRate, DataBits, StopBits, ParityType, FlowControl.
  QTest::addColumn<QByteArray>("writtenName");
  QTest::addColumn<QList<int>>("written");

  QTest::newRow("defaults") << QByteArray("COM2") << 9600u << 8 << 0 << 0 << 0
                            << QStringList{"COM2", "9600", "8 Bit"} << QList<int>{0, 0, 0}
                            << QByteArray("COM2") << QList<int>{9600, 8, 0, 0, 0};
  // OK without a choice changes the rate here: the port held 115200, the dialog shows 9600, and
  // 9600 is written.
  QTest::newRow("115200 is not listed")
      << QByteArray("COM4") << 115200u << 8 << 0 << 0 << 0 << QStringList{"COM4", "9600", "8 Bit"}
      << QList<int>{0, 0, 0} << QByteArray("COM4") << QList<int>{9600, 8, 0, 0, 0};
  QTest::newRow("115000 is listed")
      << QByteArray("COM4") << 115000u << 8 << 0 << 0 << 0 << QStringList{"COM4", "115000", "8 Bit"}
      << QList<int>{0, 0, 0} << QByteArray("COM4") << QList<int>{115000, 8, 0, 0, 0};
  // A name beyond the fixed eight joins the list, so an unchanged OK does not move the port to
  // another one.
  QTest::newRow("closed COM9 kept")
      << QByteArray("COM9") << 9600u << 8 << 0 << 0 << 0 << QStringList{"COM9", "9600", "8 Bit"}
      << QList<int>{0, 0, 0} << QByteArray("COM9") << QList<int>{9600, 8, 0, 0, 0};
  // Names are matched without regard to case, and the spelling of the list is the one written
  // back.
  QTest::newRow("com3 matches COM3")
      << QByteArray("com3") << 9600u << 8 << 0 << 0 << 0 << QStringList{"COM3", "9600", "8 Bit"}
      << QList<int>{0, 0, 0} << QByteArray("COM3") << QList<int>{9600, 8, 0, 0, 0};
  QTest::newRow("closed pty path kept")
      << QByteArray("/dev/pts/77") << 9600u << 8 << 0 << 0 << 0
      << QStringList{"/dev/pts/77", "9600", "8 Bit"} << QList<int>{0, 0, 0}
      << QByteArray("/dev/pts/77") << QList<int>{9600, 8, 0, 0, 0};
  QTest::newRow("closed by-id path kept")
      << QByteArray("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0") << 9600u << 8
      << 0 << 0 << 0
      << QStringList{"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "9600",
                     "8 Bit"}
      << QList<int>{0, 0, 0}
      << QByteArray("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")
      << QList<int>{9600, 8, 0, 0, 0};
  // 3 is below the shortest item, 4 Bit, and shows as 8 Bit, not as the nearest one.
  QTest::newRow("data bits 3") << QByteArray("COM2") << 9600u << 3 << 0 << 0 << 0
                               << QStringList{"COM2", "9600", "8 Bit"} << QList<int>{0, 0, 0}
                               << QByteArray("COM2") << QList<int>{9600, 8, 0, 0, 0};
  // The flow control at index 3 must come back as its bits, not as 3.
  QTest::newRow("all other items")
      << QByteArray("COM8") << 110u << 4 << 2 << 4 << serial::Flow::kDsrDtr.Bits()
      << QStringList{"COM8", "110", "4 Bit"} << QList<int>{2, 4, 3} << QByteArray("COM8")
      << QList<int>{110, 4, 2, 4, serial::Flow::kDsrDtr.Bits()};
  QTest::newRow("xon-xoff, 1.5 stop, odd")
      << QByteArray("COM1") << 256000u << 7 << 1 << 1 << serial::Flow::kXonXoff.Bits()
      << QStringList{"COM1", "256000", "7 Bit"} << QList<int>{1, 1, 1} << QByteArray("COM1")
      << QList<int>{256000, 7, 1, 1, serial::Flow::kXonXoff.Bits()};
  QTest::newRow("rts-cts, mark") << QByteArray("COM5") << 57600u << 5 << 0 << 3
                                 << serial::Flow::kRtsCts.Bits()
                                 << QStringList{"COM5", "57600", "5 Bit"} << QList<int>{0, 3, 2}
                                 << QByteArray("COM5")
                                 << QList<int>{57600, 5, 0, 3, serial::Flow::kRtsCts.Bits()};
  // 0x0300 is 768, a part of the 896 that XOn-XOff carries. A partial match does not count: the
  // first item is shown and 0 is written.
  QTest::newRow("unknown flow code") << QByteArray("COM2") << 9600u << 8 << 0 << 0 << 0x0300
                                     << QStringList{"COM2", "9600", "8 Bit"} << QList<int>{0, 0, 0}
                                     << QByteArray("COM2") << QList<int>{9600, 8, 0, 0, 0};
  // One bad value resets its own list alone: the parity beside it stays Even.
  QTest::newRow("stop bits 7") << QByteArray("COM2") << 9600u << 8 << 7 << 2 << 0
                               << QStringList{"COM2", "9600", "8 Bit"} << QList<int>{0, 2, 0}
                               << QByteArray("COM2") << QList<int>{9600, 8, 0, 2, 0};
  QTest::newRow("parity 9") << QByteArray("COM2") << 9600u << 8 << 2 << 9 << 0
                            << QStringList{"COM2", "9600", "8 Bit"} << QList<int>{2, 0, 0}
                            << QByteArray("COM2") << QList<int>{9600, 8, 2, 0, 0};
  QTest::newRow("stop bits 255") << QByteArray("COM2") << 9600u << 8 << 255 << 0 << 0
                                 << QStringList{"COM2", "9600", "8 Bit"} << QList<int>{0, 0, 0}
                                 << QByteArray("COM2") << QList<int>{9600, 8, 0, 0, 0};
}

void TestSerialBasic::portToDialog() {
  QFETCH(QByteArray, name);
  QFETCH(uint, baud);
  QFETCH(int, dataBits);
  QFETCH(int, stopBits);
  QFETCH(int, parity);
  QFETCH(int, flow);
  QFETCH(QStringList, shown);
  QFETCH(QList<int>, indexes);
  QFETCH(QByteArray, writtenName);
  QFETCH(QList<int>, written);

  // Opens are refused: the machine's own ports are never touched.
  Link link(false);
  TSerialPort& port = link.port;
  port.SetCommPort(name.toStdString());
  port.SetBaudRate(baud);
  port.SetDataBits(uint8_t(dataBits));
  port.SetStopBits(serial::StopBits(stopBits));
  port.SetParityType(serial::Parity(parity));
  port.SetFlowControl(serial::Flow(flow));

  // An earlier, different choice must not survive into the showing.
  for (const char* list : {"CBPort", "CBBaud", "CBParity", "CBFlow", "CBData", "CBStop"})
    List(list)->setCurrentIndex(List(list)->count() - 1);

  // Fills the lists without showing the dialog, which is enough to read their texts and indexes.
  dlg->PortToDialog(port);
  QCOMPARE((QStringList{List("CBPort")->currentText(), List("CBBaud")->currentText(),
                        List("CBData")->currentText()}),
           shown);
  QCOMPARE((QList<int>{List("CBStop")->currentIndex(), List("CBParity")->currentIndex(),
                       List("CBFlow")->currentIndex()}),
           indexes);

  // Called directly, as Exec does after OK, so the values written are those just shown.
  dlg->DialogToPort(port);
  QCOMPARE(QByteArray::fromStdString(port.CommPort()), writtenName);
  QCOMPARE((QList<int>{int(port.BaudRate()), port.DataBits(), int(port.StopBits()),
                       int(port.ParityType()), port.FlowControl().Bits()}),
           written);
  // "OK" asks the closed port to open, once, by the written name.
  QCOMPARE(link.opened, std::vector<std::string>{writtenName.toStdString()});
}

// The port starts from 9600, 8 bits and zeros, so each row differs from that in the one field its
// list governs.
void TestSerialBasic::chosenItemWritten_data() {
  QTest::addColumn<QString>("list");
  QTest::addColumn<QString>("item");
  QTest::addColumn<QList<int>>("written");  // BaudRate, DataBits, StopBits, ParityType, Flow

  QTest::newRow("115000 is exactly 115000") << "CBBaud"
                                            << "115000" << QList<int>{115000, 8, 0, 0, 0};
  QTest::newRow("128000") << "CBBaud"
                          << "128000" << QList<int>{128000, 8, 0, 0, 0};
  QTest::newRow("4 Bit") << "CBData"
                         << "4 Bit" << QList<int>{9600, 4, 0, 0, 0};
  QTest::newRow("2 Bits") << "CBStop"
                          << "2 Bits" << QList<int>{9600, 8, 2, 0, 0};
  QTest::newRow("Even") << "CBParity"
                        << "Even" << QList<int>{9600, 8, 0, 2, 0};
  QTest::newRow("Space") << "CBParity"
                         << "Space" << QList<int>{9600, 8, 0, 4, 0};
  QTest::newRow("XOn-XOff") << "CBFlow"
                            << "XOn-XOff" << QList<int>{9600, 8, 0, 0, 896};
  QTest::newRow("RTS-CTS") << "CBFlow"
                           << "RTS-CTS" << QList<int>{9600, 8, 0, 0, 8196};
  QTest::newRow("DSR-DTR") << "CBFlow"
                           << "DSR-DTR" << QList<int>{9600, 8, 0, 0, 40};
}

void TestSerialBasic::chosenItemWritten() {
  QFETCH(QString, list);
  QFETCH(QString, item);
  QFETCH(QList<int>, written);

  Link link(false);
  TSerialPort& port = link.port;
  port.SetCommPort("COM7");
  const int result = Exec(port, [&] {
    QComboBox* combo = List(list.toLatin1().constData());
    combo->setFocus();
    // findText gives -1 for an item that is missing, which empties the list; the next comparison
    // then fails with a clear text.
    combo->setCurrentIndex(combo->findText(item));
    QCOMPARE(combo->currentText(), item);
    // Enter in a list presses the default button.
    QTest::keyClick(combo, Qt::Key_Return);
  });
  QCOMPARE(result, int(QDialog::Accepted));
  QCOMPARE(port.CommPort(), std::string("COM7"));
  QCOMPARE((QList<int>{int(port.BaudRate()), port.DataBits(), int(port.StopBits()),
                       int(port.ParityType()), port.FlowControl().Bits()}),
           written);
}

// The path of a pty is known only once it is open, so the rows hold a mark that the test replaces.
void TestSerialBasic::portListInCBPort_data() {
  QTest::addColumn<QStringList>("present");
  QTest::addColumn<QString>("name");  // "<pty>": the open pty's path
  QTest::addColumn<bool>("open");
  QTest::addColumn<QStringList>("added");  // after "COM1" to "COM8"
  QTest::addColumn<QString>("selected");

  QTest::newRow("present ports listed") << QStringList{"ttyUSB0", "ttyS0"} << "ttyUSB0" << false
                                        << QStringList{"ttyUSB0", "ttyS0"} << "ttyUSB0";
  // COM3 is already among the fixed names and ttyUSB0 comes twice; one new item is left.
  QTest::newRow("present twice, once") << QStringList{"ttyUSB0", "ttyUSB0", "COM3"} << "COM1"
                                       << false << QStringList{"ttyUSB0"} << "COM1";
  // The source does not report the pty, so the port's own name is added behind the ports found.
  QTest::newRow("open port added")
      << QStringList{"ttyUSB0"} << "<pty>" << true << QStringList{"ttyUSB0", "<pty>"} << "<pty>";
  QTest::newRow("open port without present ports")
      << QStringList{} << "<pty>" << true << QStringList{"<pty>"} << "<pty>";
  QTest::newRow("closed port added")
      << QStringList{"ttyUSB0"} << "<pty>" << false << QStringList{"ttyUSB0", "<pty>"} << "<pty>";
}

void TestSerialBasic::portListInCBPort() {
  QFETCH(QStringList, present);
  QFETCH(QString, name);
  QFETCH(bool, open);
  QFETCH(QStringList, added);
  QFETCH(QString, selected);

  FarEnd pty;
  QVERIFY(pty.ok());
  // Takes the text by value and returns the changed copy, so texts without the mark pass through
  // as they are.
  const auto resolve = [&pty](QString text) {
    return text.replace(QStringLiteral("<pty>"), pty.path());
  };
  for (QString& item : added) item = resolve(item);

  // Replaces the dialog made in init by one over this row's ports.
  dlg = std::make_unique<TSerialBasicDLG>(nullptr, Names(present));
  // Real devices are used where the row opens the port; in the other rows an open would be
  // refused.
  Link link(open);
  link.port.SetCommPort(resolve(name).toStdString());
  link.port.SetActive(open);
  QCOMPARE(link.port.Active(), open);

  // Each showing lists the ports anew; nothing is repeated.
  for (int showing = 0; showing < 2; ++showing) {
    // The second round would double the added names if the items of the first were left in the
    // list.
    dlg->PortToDialog(link.port);
    QCOMPARE(Items(List("CBPort")), kComPorts + added);
    QCOMPARE(List("CBPort")->currentText(), resolve(selected));
  }
}

void TestSerialBasic::descriptionsInTooltips() {
  // What the system reports, changed between showings as ports come and go.
  auto present = std::make_shared<QList<QStringList>>(QList<QStringList>{
      {"COM1", "Communications Port"}, {"COM12", "USB Serial Port"}, {"COM13", ""}});
  // The source and the test share one list through the pointer, so the test can change what is
  // found while the dialog keeps the same source.
  dlg = std::make_unique<TSerialBasicDLG>(nullptr, [present](const PortNameSink& found) {
    for (const QStringList& port : *present) found(port[0], port[1]);
  });
  // An item without a tooltip gives an empty text, so items with no description and items never
  // described look alike here.
  const auto tips = [this] {
    QStringList shown;
    const QComboBox* list = List("CBPort");
    for (int i = 0; i < list->count(); ++i)
      shown.append(list->itemData(i, Qt::ToolTipRole).toString());
    return shown;
  };
  Link link(false);
  link.port.SetCommPort("COM12");

  dlg->PortToDialog(link.port);
  QCOMPARE(Items(List("CBPort")), (kComPorts + QStringList{"COM12", "COM13"}));
  // COM1 is a fixed item and still gets the description reported for it; COM13 is reported with an
  // empty one. COM12 stands ninth, behind the eight fixed names.
  QCOMPARE(tips(),
           (QStringList{"Communications Port", "", "", "", "", "", "", "", "USB Serial Port", ""}));
  QCOMPARE(List("CBPort")->currentText(), QStringLiteral("COM12"));

  // The adapter went: its name stays as the port's own, without the description.
  *present = {{"COM1", "Communications Port"}};
  // COM13 vanishes because the source no longer reports it; COM12 would too, were it not the
  // port's name.
  dlg->PortToDialog(link.port);
  QCOMPARE(Items(List("CBPort")), (kComPorts + QStringList{"COM12"}));
  QCOMPARE(tips(), (QStringList{"Communications Port", "", "", "", "", "", "", "", ""}));
  // A port that is absent at the moment can still be confirmed; the refused open does not change
  // its name.
  dlg->DialogToPort(link.port);
  QCOMPARE(link.port.CommPort(), std::string("COM12"));
}

void TestSerialBasic::okOpensClosedPortByTypedPath() {
  if (!kPortNamesTyped) QSKIP("port names are chosen from the list here, not typed");
  FarEnd pty;
  QVERIFY(pty.ok());
  Link link(true);
  TSerialPort& port = link.port;
  // A name that is neither listed nor the pty's, so an open port can come from the typed path
  // alone.
  port.SetCommPort("/dev/pts/no-such-port");
  port.SetBaudRate(115200);

  const int result = Exec(port, [&] {
    QLineEdit* edit = List("CBPort")->lineEdit();
    QVERIFY(edit);
    // Typing then replaces the old name; without the selection the path would be added to it.
    edit->selectAll();
    QTest::keyClicks(edit, pty.path());
    // Enter after the typed path presses the default button.
    QTest::keyClick(edit, Qt::Key_Return);
  });
  QCOMPARE(result, int(QDialog::Accepted));
  QVERIFY(port.Active());
  QCOMPARE(port.CommPort(), pty.path().toStdString());
  // A single entry: the old name was not tried, and writing the other settings did not open the
  // port a second time.
  QCOMPARE(link.opened, std::vector<std::string>{pty.path().toStdString()});
  // 115200 is not listed: the dialog showed "9600" and "OK" wrote it.
  QCOMPARE(port.BaudRate(), 9600u);

  // Five letters and the byte 01 make the six bytes read back; a control character must pass
  // unchanged.
  port.Send("Tovik\x01");
  QCOMPARE(pty.read(6), QByteArray("Tovik\x01"));
}

// The port box shows where a long path begins, not its cut end ("mp/audS0").
void TestSerialBasic::longPathShowsItsStart() {
  if (!kPortNamesTyped) QSKIP("port names are chosen from the list here, not typed");
  Link link(false);
  TSerialPort& port = link.port;
  const std::string path = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  port.SetCommPort(path);
  Exec(port, [&] {
    QLineEdit* edit = List("CBPort")->lineEdit();
    QVERIFY(edit);
    QCOMPARE(edit->text(), QString::fromStdString(path));
    // Makes sure the path does not fit, as the start of a short one would be visible in any case.
    QVERIFY(edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width());
    // The field scrolls to keep its cursor in view, so a cursor at 0 brings the start of the path
    // into sight.
    QCOMPARE(edit->cursorPosition(), 0);
    // The cursor's place is taken as drawn, which proves that the scrolling really followed it.
    QVERIFY(edit->rect().contains(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center()));
    dlg->reject();
  });
}

// Spaces alone count as no name, just like an empty field.
void TestSerialBasic::okRefusesAnEmptyPortName_data() {
  QTest::addColumn<QString>("typed");
  QTest::newRow("empty") << QString();
  QTest::newRow("spaces") << QStringLiteral("   ");
}

// "OK" without a port name says so and leaves the dialog open; nothing is written or opened.
void TestSerialBasic::okRefusesAnEmptyPortName() {
  if (!kPortNamesTyped) QSKIP("port names are chosen from the list here, not typed");
  QFETCH(QString, typed);
  Link link(false);
  TSerialPort& port = link.port;
  port.SetCommPort("COM3");
  // Closes the message boxes and notes them. Without it the first refusal would hold act inside
  // the box's own loop.
  ModalCloser boxes(LeaveDialogs);
  bool stayedOpen = false;
  const int result = Exec(port, [&] {
    QLineEdit* edit = List("CBPort")->lineEdit();
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    // OK is tried a second time by mouse, after Enter in the field, which is why two boxes are
    // expected below.
    QTest::mouseClick(Child<QPushButton>("OKBtn"), Qt::LeftButton);
    // Noted before the reject, which hides the dialog whatever OK did.
    stayedOpen = dlg->isVisible();
    dlg->reject();
  });
  QVERIFY(stayedOpen);
  QCOMPARE(result, int(QDialog::Rejected));
  QCOMPARE(boxes.boxes.size(), 2);
  QCOMPARE(boxes.boxes[0].text, QStringLiteral("Nie podano nazwy portu"));
  QCOMPARE(port.CommPort(), std::string("COM3"));
  QVERIFY(link.opened.empty());
}

void TestSerialBasic::okOnOpenPortUnchangedTouchesNothing() {
  FarEnd pty;
  QVERIFY(pty.ok());
  Link link(true);
  TSerialPort& port = link.port;
  // Bytes wait until asked for, so a reopen would lose the earlier ones.
  port.SetRTOExtraDelayTime(60000);
  // Both the delay and the size are far beyond what the test sends, so the four bytes are not
  // handed over on their own.
  port.SetClusterSize(60000);
  port.SetCommPort(pty.path().toStdString());
  port.SetBaudRate(38400);
  port.SetParityType(serial::Parity::kEven);
  port.SetFlowControl(serial::Flow::kXonXoff);
  port.SetActive(true);
  QVERIFY(port.Active());

  // Two bytes go out before the dialog and two after it, so a reopen in between would show as a
  // gap.
  QVERIFY(pty.write("AB"));
  const int result = Exec(port, [&] {
    QCOMPARE(List("CBPort")->currentText(), pty.path());
    QTest::keyClick(dlg.get(), Qt::Key_Return);
  });
  QCOMPARE(result, int(QDialog::Accepted));
  QVERIFY(pty.write("CD"));

  QVERIFY(port.Active());
  // The one entry is the opening above; OK with the same name did not ask for another.
  QCOMPARE(link.opened, std::vector<std::string>{pty.path().toStdString()});
  QCOMPARE(port.CommPort(), pty.path().toStdString());
  QCOMPARE((QList<int>{int(port.BaudRate()), port.DataBits(), int(port.StopBits()),
                       int(port.ParityType()), port.FlowControl().Bits()}),
           (QList<int>{38400, 8, 0, 2, serial::Flow::kXonXoff.Bits()}));

  // One stream: nothing was discarded by a close.
  const QDeadlineTimer deadline(5000);
  // Each turn asks for the bytes that wait and then runs events, as the hand-off delivers them in
  // this thread. After 5 s the comparison below reports what is missing.
  while (link.received.size() < 4 && !deadline.hasExpired()) {
    port.SetReadRequest(true);
    QTest::qWait(20);
  }
  QCOMPARE(link.received, std::string("ABCD"));
  // The line still works in the other direction as well.
  port.Send("ok");
  QCOMPARE(pty.read(2), QByteArray("ok"));
}

void TestSerialBasic::okWithChangedNameReopens() {
  if (!kPortNamesTyped) QSKIP("port names are chosen from the list here, not typed");
  FarEnd first, second;
  // Two lines, so it can be seen which of them the port talks to after OK.
  QVERIFY(first.ok() && second.ok());
  Link link(true);
  TSerialPort& port = link.port;
  port.SetCommPort(first.path().toStdString());
  port.SetActive(true);
  QVERIFY(port.Active());

  const int result = Exec(port, [&] {
    QLineEdit* edit = List("CBPort")->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, second.path());
    QTest::mouseClick(Child<QPushButton>("OKBtn"), Qt::LeftButton);
  });
  QCOMPARE(result, int(QDialog::Accepted));
  QVERIFY(port.Active());
  QCOMPARE(port.CommPort(), second.path().toStdString());
  // One open for each name, in this order: the change did not try the old line again.
  QCOMPARE(link.opened,
           (std::vector<std::string>{first.path().toStdString(), second.path().toStdString()}));
  port.Send("xyz");
  QCOMPARE(second.read(3), QByteArray("xyz"));
  // Written once, to the new line only.
  QCOMPARE(first.available(), QByteArray());
}

void TestSerialBasic::closingWithoutOkChangesNothing_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Anuluj") << "Anuluj";
  QTest::newRow("Escape") << "Escape";
  QTest::newRow("close box") << "close box";
}

void TestSerialBasic::closingWithoutOkChangesNothing() {
  QFETCH(QString, how);

  FarEnd pty;
  QVERIFY(pty.ok());
  Link link(true);
  TSerialPort& port = link.port;
  port.SetCommPort(pty.path().toStdString());
  // Values unlike the defaults, so that both a write from the dialog and a reset would be noticed.
  port.SetBaudRate(115200);
  port.SetDataBits(7);
  port.SetFlowControl(serial::Flow::kRtsCts);

  const int result = Exec(port, [&] {
    // A different choice in each list, so a value that slips through to the port shows in the
    // comparison below.
    List("CBBaud")->setCurrentIndex(0);
    List("CBData")->setCurrentIndex(0);
    List("CBStop")->setCurrentIndex(2);
    List("CBParity")->setCurrentIndex(4);
    List("CBFlow")->setCurrentIndex(0);
    List("CBPort")->setCurrentIndex(4);
    if (how == "Anuluj")
      QTest::mouseClick(Child<QPushButton>("CancelBtn"), Qt::LeftButton);
    else if (how == "Escape")
      QTest::keyClick(List("CBData"), Qt::Key_Escape);
    else
      dlg->close();
  });
  // All three ways out give the same result, so Exec does not call DialogToPort.
  QCOMPARE(result, int(QDialog::Rejected));
  QVERIFY(!port.Active());
  QVERIFY(link.opened.empty());
  QCOMPARE(port.CommPort(), pty.path().toStdString());
  QCOMPARE((QList<int>{int(port.BaudRate()), port.DataBits(), int(port.StopBits()),
                       int(port.ParityType()), port.FlowControl().Bits()}),
           (QList<int>{115200, 7, 0, 0, serial::Flow::kRtsCts.Bits()}));

  // The cancelled choices do not survive into the next showing.
  dlg->PortToDialog(port);
  // Neither the cancelled choice, which was 110, nor the port's 115200, which has no item: the
  // list is back at its default.
  QCOMPARE(List("CBBaud")->currentText(), QStringLiteral("9600"));
  QCOMPARE(List("CBData")->currentText(), QStringLiteral("7 Bit"));
  QCOMPARE(List("CBFlow")->currentText(), QStringLiteral("RTS-CTS"));
  QCOMPARE(List("CBStop")->currentIndex(), 0);
}

void TestSerialBasic::detectPortsTwice() {
  dlg = std::make_unique<TSerialBasicDLG>(nullptr, Names({"ttyUSB0", "ttyS0", "ttyUSB0"}));
  dlg->show();
  // Text typed by the operator, which detection is to replace.
  dlg->Memo1->setPlainText("notatka operatora");
  for (int press = 0; press < 2; ++press) {
    QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
    // The same text after both presses: the memo is emptied before each detection, so names do not
    // pile up and the note is gone. ttyUSB0 is found twice and listed once.
    QCOMPARE(dlg->Memo1->toPlainText(), QStringLiteral("ttyUSB0\nttyS0"));
  }
  QVERIFY(dlg->isVisible());
}

void TestSerialBasic::detectNothing() {
  ModalCloser boxes(LeaveDialogs);
  dlg->show();
  // A name left from earlier has to go even when nothing new is found, or it would look like a
  // port present now.
  dlg->Memo1->setPlainText("ttyUSB9");
  QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
  QVERIFY(dlg->Memo1->toPlainText().isEmpty());
  QVERIFY(dlg->isVisible());
  // Finding no port is a normal result, not an error, so no box appears.
  QVERIFY(boxes.boxes.isEmpty());
}

void TestSerialBasic::detectError() {
  // Replaces the dialog of init, whose source finds nothing and does not fail.
  dlg = std::make_unique<TSerialBasicDLG>(nullptr, FailingPorts);
  Link link(false);
  link.port.SetCommPort("COM4");
  ModalCloser boxes(LeaveDialogs);
  const int result = Exec(link.port, [&] {
    // Set inside the showing, because Exec clears the memo before it.
    dlg->Memo1->setPlainText("notatka");
    QTest::mouseClick(Child<QPushButton>("Button1"), Qt::LeftButton);
    // The click returns once the box has been closed, so it can be counted right away.
    QCOMPARE(boxes.boxes.size(), 1);
    QCOMPARE(boxes.boxes[0].title, QString(kTovikTitle));
    QCOMPARE(boxes.boxes[0].icon, QMessageBox::Critical);
    // The text is the exception's message with a full stop added.
    QCOMPARE(boxes.boxes[0].text, QStringLiteral("Nie mozna odczytac listy portow."));
    // The two names found before the error stay, and the note is gone: the memo was emptied first
    // and filled as far as the source got.
    QCOMPARE(dlg->Memo1->toPlainText(), QStringLiteral("ttyUSB0\nttyS4"));
    QVERIFY(dlg->isVisible());
    // Leaves by Cancel, so nothing is written and the record of opens has to stay empty.
    QTest::mouseClick(Child<QPushButton>("CancelBtn"), Qt::LeftButton);
  });
  QCOMPARE(result, int(QDialog::Rejected));
  QVERIFY(link.opened.empty());
}

void TestSerialBasic::portListErrorWhileShowing() {
  // The operator sees the error when detecting; the port list just keeps what was found.
  ModalCloser boxes(LeaveDialogs);
  dlg = std::make_unique<TSerialBasicDLG>(nullptr, FailingPorts);
  Link link(false);
  link.port.SetCommPort("ttyS4");
  // Meets the same exception as the detection above but must neither let it out nor show a box.
  dlg->PortToDialog(link.port);
  // ttyS4 is both found and the port's own name, and still appears once. It was found just before
  // the failure, so it shows that the names up to there are kept.
  QCOMPARE(Items(List("CBPort")), (kComPorts + QStringList{"ttyUSB0", "ttyS4"}));
  QCOMPARE(List("CBPort")->currentText(), QStringLiteral("ttyS4"));
  QVERIFY(boxes.boxes.isEmpty());
}

// Written out because the title has to be set for the application: detectError compares the title
// of its box with it.
int main(int argc, char** argv) {
  return support::qt::RunTests<TestSerialBasic>(argc, argv,
                                                [] { SetApplicationTitle(kTovikTitle); });
}

#include "tst_serialbasic.moc"
