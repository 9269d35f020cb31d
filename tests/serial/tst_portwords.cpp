// Why an open failed, in the operator's words as Linux names its devices; what an open line
// carries, as its driver reports it.
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/QtText.h"
#include "serial/PortWords.h"
#include "serial/core/Clock.h"
#include "serial/core/Device.h"
#include "serial/core/SerialPort.h"
#include "tests/support/MemoryStore.h"
#include "tests/support/PumpedHandOff.h"

// Lets a test table hold the type in a column and QFETCH read it back.
Q_DECLARE_METATYPE(serial::OpenFault)

namespace {

// A line whose driver takes every request and reports carrying it its own way: a top rate it
// falls back to, a rate its divisor lands near, a frame of its own, or none (a pseudo-terminal).
struct Driver {
  uint32_t topRate = 0;    // 0: any
  int32_t rateShift = 0;   // added to the rate it carries
  uint8_t ownBits = 0;     // 0: the bits asked
  bool noFraming = false;  // reports 8N1 and no framing
};

// Takes each setting without complaint and bends it in ReportLine as the Driver says, so a
// difference between asked and carried can be seen in the report alone. Reading yields nothing, as
// the tests here look at settings and words, not at data.
class ReportingLine : public serial::Device {
 public:
  explicit ReportingLine(const Driver& d) : d_(d) {}
  bool ApplyLineSettings(const serial::LineSettings& s) override {
    // Kept whole, so a report answers for the latest request.
    asked_ = s;
    return true;
  }
  bool ReportLine(serial::LineReport& r) override {
    // The limit comes before the shift: with a top rate of 115200 a request for 256000 gives
    // 115200, and with a shift of -1153 a request for 57600 gives 56447. The cast makes the
    // negative shift wrap modulo 2^32, so the unsigned sum comes out as the subtraction.
    r.baudRate = (d_.topRate && asked_.baudRate > d_.topRate ? d_.topRate : asked_.baudRate) +
                 uint32_t(d_.rateShift);
    // Missing framing goes before a frame of the driver's own, and that before the bits asked. The
    // stop bits are passed on as asked in all three cases.
    r.dataBits = d_.noFraming ? 8 : d_.ownBits ? d_.ownBits : asked_.dataBits;
    r.parityType = d_.noFraming ? serial::Parity::kNone : asked_.parityType;
    r.stopBits = asked_.stopBits;
    r.noFraming = d_.noFraming;
    return true;
  }
  bool SetDTR(bool) override { return true; }
  bool SetRTS(bool) override { return true; }
  bool SetBreak(bool) override { return true; }
  serial::LineCheck Check() override { return {}; }
  serial::IoResult Read(std::string&, size_t) override { return {}; }
  serial::IoResult Write(const char*, size_t n) override { return {n, false, false}; }
  void Purge() override {}
  // Sleeps 50 ms at most, however long the caller allows, and tells a wake from a timeout by the
  // flag, not by how the wait ended.
  unsigned Wait(uint32_t timeoutMs, bool) override {
    std::unique_lock lk(mu_);
    // The predicate covers a Wake that came before the wait, which then returns at once, and
    // spurious wakeups, which go on waiting.
    cv_.wait_for(lk, std::chrono::milliseconds(std::min<uint32_t>(timeoutMs, 50)),
                 [&] { return woken_; });
    // Read and cleared under the same lock, so one Wake ends one wait and is not seen again by the
    // next.
    const bool woken = woken_;
    woken_ = false;
    return woken ? serial::kWaitWoken : serial::kWaitTimeout;
  }
  void Wake() override {
    {
      // Set under the mutex, so it cannot fall between the waiter's look at the flag and its going
      // to sleep, where the notification would be lost.
      std::lock_guard lk(mu_);
      woken_ = true;
    }
    cv_.notify_all();
  }

 private:
  Driver d_;
  serial::LineSettings asked_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool woken_ = false;
};

// Opens whatever name is asked and never fails; each line gets its own copy of the driver.
class ReportingLines : public serial::DeviceFactory {
 public:
  explicit ReportingLines(const Driver& d) : d_(d) {}
  std::unique_ptr<serial::Device> Open(const std::string&, serial::OpenFailure&) override {
    return std::make_unique<ReportingLine>(d_);
  }

 private:
  Driver d_;
};

}  // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and has to be
// used at global scope.
Q_DECLARE_METATYPE(Driver)

class TestPortWords : public QObject {
  Q_OBJECT

 private slots:
  void failure_data();
  void failure();
  void carried_data();
  void carried();
  void carriedToldOnce();
};

void TestPortWords::failure_data() {
  QTest::addColumn<serial::OpenFault>("fault");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("holder");
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("words");

  using serial::OpenFault;
  QTest::newRow("no device") << OpenFault::kNoDevice << "/dev/ttyS11"
                             << "" << 2 << "brak urządzenia /dev/ttyS11";
  QTest::newRow("busy") << OpenFault::kBusy << "/dev/ttyUSB0"
                        << "" << 11 << "port zajęty przez inny program";
  // The PID comes from failure(), which sets 42 when a holder is given and 0 otherwise.
  QTest::newRow("busy, holder known")
      << OpenFault::kBusy << "/dev/ttyUSB0"
      << "minicom" << 11 << "port zajęty przez program minicom (PID 42)";
  QTest::newRow("denied or busy") << OpenFault::kDeniedOrBusy << "/dev/ttyUSB0"
                                  << "" << 13
                                  << "port zajęty przez inny program lub brak do niego dostępu";
  QTest::newRow("not serial") << OpenFault::kNotSerial << "/dev/null"
                              << "" << 0 << "/dev/null nie jest linią szeregową";
  // The code turns into words for this fault; the rows above carry codes too, but their sentences
  // do not show them. On Linux 5 is EIO.
  QTest::newRow("other") << OpenFault::kOther << "/dev/ttyS0"
                         << "" << 5 << "błąd otwarcia /dev/ttyS0: błąd wejścia/wyjścia";
  // The path of 305 characters is quoted whole, not shortened. On Linux 36 is ENAMETOOLONG.
  QTest::newRow("name too long") << OpenFault::kOther << "/dev/" + QString(300, u'a') << "" << 36
                                 << "błąd otwarcia /dev/" + QString(300, u'a') +
                                        ": za długa nazwa pliku";
  // The system has no message for 4095, so the number itself is shown.
  QTest::newRow("a code without words")
      << OpenFault::kOther << "/dev/ttyS0"
      << "" << 4095 << "błąd otwarcia /dev/ttyS0: błąd systemu nr 4095";
}

void TestPortWords::failure() {
  QFETCH(serial::OpenFault, fault);
  QFETCH(QString, path);
  QFETCH(QString, holder);
  QFETCH(int, code);
  QFETCH(QString, words);

  serial::OpenFailure failure;
  failure.fault = fault;
  failure.path = path.toStdString();
  failure.holder = holder.toStdString();
  failure.holderPid = holder.isEmpty() ? 0 : 42;
  failure.code = code;
  // The words come as code page 1250 bytes and are turned into Unicode before they meet the
  // expected text.
  QCOMPARE(FromCp1250(serial::FailureWords(failure)), words);
}

void TestPortWords::carried_data() {
  QTest::addColumn<Driver>("driver");
  QTest::addColumn<uint>("baud");
  QTest::addColumn<int>("dataBits");
  QTest::addColumn<int>("parity");
  QTest::addColumn<QString>("status");  // after "Port L1   "
  QTest::addColumn<QString>("opened");  // after "otwarty L1 "

  // carried() reads the words as Latin-1, which maps each byte to the character of the same value,
  // so the expected text spells the code page 1250 bytes out. The literal is split after \x9C
  // because the following c is a hexadecimal digit and would be taken into the escape.
  const QString note = QString::fromLatin1(
      "pseudoterminal nie przenosi bit\xF3w danych, parzysto\x9C"
      "ci ani bit\xF3w stopu (");
  QTest::newRow("taken as asked") << Driver{} << 19200u << 7 << 2 << "19200 7E1   otwarty"
                                  << "19200 7E1";
  QTest::newRow("a UART's top rate")
      << Driver{115200} << 256000u << 8 << 0 << "115200 zamiast 256000 8N1   otwarty"
      << "115200 zamiast 256000 8N1";
  // 2 % of 57600 is 1152, so a rate 1153 lower is just beyond the limit and both rates are named.
  QTest::newRow("2 % off is told")
      << Driver{0, -1153} << 57600u << 8 << 0 << "56447 zamiast 57600 8N1   otwarty"
      << "56447 zamiast 57600 8N1";
  // 200 of 115200 is about 0.17 %: the reported rate is shown, but not the asked one beside it.
  QTest::newRow("within 2 %, as reported")
      << Driver{0, -200} << 115200u << 8 << 0 << "115000 8N1   otwarty"
      << "115000 8N1";
  QTest::newRow("a frame of its own")
      << Driver{0, 0, 8} << 9600u << 5 << 0 << "9600 8N1 zamiast 5N1   otwarty"
      << "9600 8N1 zamiast 5N1";
  // The asked frame is what such a line reports anyway, so there is nothing to explain; the next
  // row asks for another frame and gets the note.
  QTest::newRow("no framing, 8N1 asked")
      << Driver{0, 0, 0, true} << 9600u << 8 << 0 << "9600 8N1   otwarty"
      << "9600 8N1";
  QTest::newRow("no framing, 5 bits asked")
      << Driver{0, 0, 0, true} << 9600u << 5 << 0
      << "9600 8N1   otwarty   |   " + note + "5N1 nie ma na nim znaczenia)"
      << "9600 8N1; " + note + "5N1 nie ma na nim znaczenia)";
}

// The status line and the opening's port line show what the driver reports; the properties,
// and so the saved values, stay as asked.
void TestPortWords::carried() {
  QFETCH(Driver, driver);
  QFETCH(uint, baud);
  QFETCH(int, dataBits);
  QFETCH(int, parity);
  QFETCH(QString, status);
  QFETCH(QString, opened);

  serial::SteadyClock clock;
  support::PumpedHandOff handOff;
  support::MemoryStore store;
  TSerialPort port(std::make_unique<ReportingLines>(driver), clock, handOff, store);
  QStringList lines;
  // Set before the port opens, as the opening itself writes the line compared below.
  port.OnPortEvent = [&](TSerialPort* p, const serial::PortEvent& e) {
    lines << QString::fromLatin1(serial::EventWords(*p, e));
  };
  port.SetCommPort("L1");
  port.SetBaudRate(baud);
  port.SetDataBits(uint8_t(dataBits));
  port.SetParityType(serial::Parity(parity));
  port.SetActive(true);
  QVERIFY(port.Active());
  QCOMPARE(QString::fromLatin1(serial::StatusWords(port)), "Port L1   " + status);
  QCOMPARE(lines, QStringList{"otwarty L1 " + opened});
  QCOMPARE(port.BaudRate(), baud);
  QCOMPARE(port.DataBits(), uint8_t(dataBits));
}

// A request taken but carried otherwise while the line is open gets a port line; the same
// difference again does not, and a line without framing says so once an opening.
void TestPortWords::carriedToldOnce() {
  for (const bool noFraming : {false, true}) {
    serial::SteadyClock clock;
    support::PumpedHandOff handOff;
    support::MemoryStore store;
    Driver driver{115200};
    driver.noFraming = noFraming;
    TSerialPort port(std::make_unique<ReportingLines>(driver), clock, handOff, store);
    QStringList lines;
    port.OnPortEvent = [&](TSerialPort* p, const serial::PortEvent& e) {
      // Cuts off the note that follows the semicolon, so the lists hold the part with the rate and
      // the frame.
      lines << QString::fromLatin1(serial::EventWords(*p, e)).section(QLatin1Char(';'), 0, 0);
    };
    port.SetCommPort("L1");
    port.SetActive(true);
    port.SetBaudRate(256000);
    port.SetBaudRate(230400);
    port.SetBaudRate(230400);
    port.SetDataBits(5);
    port.SetDataBits(6);
    port.SetBaudRate(9600);
    // The repeated 230400 adds no line in either case. With framing, 5 and 6 bits each add one, as
    // the rate still differs and the frame is new. Without framing, 5 bits brings the note, cut
    // off above, and 6 bits nothing more. Back at 9600 the line carries what was asked, so nothing
    // is written.
    const QStringList expected =
        noFraming ? QStringList{"otwarty L1 9600 8N1", "linia pracuje z 115200 zamiast 256000 8N1",
                                "linia pracuje z 115200 zamiast 230400 8N1",
                                "linia pracuje z 115200 zamiast 230400 8N1"}
                  : QStringList{"otwarty L1 9600 8N1", "linia pracuje z 115200 zamiast 256000 8N1",
                                "linia pracuje z 115200 zamiast 230400 8N1",
                                "linia pracuje z 115200 zamiast 230400 5N1",
                                "linia pracuje z 115200 zamiast 230400 6N1"};
    QCOMPARE(lines, expected);
  }
}

QTEST_GUILESS_MAIN(TestPortWords)
#include "tst_portwords.moc"
