// The saved settings when their file or folder is damaged or cannot be written: loading never
// fails and gives values of each property's type, saving writes the file whole or leaves it as
// it was, and the component works on afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "FaultSupport.h"
#include "serial/QtSerial.h"

using namespace faults;

namespace {

constexpr const char* kKeyPath = "Software\\Tovik";

}  // namespace

class TestSettingsFaults : public QObject {
  Q_OBJECT

  QTemporaryDir home_;
  QString folder_, file_;
  // A section (file) of its own for each test: after a failed save QSettings keeps the unsaved
  // values in its process-wide cache of that file, where the next test would find them.
  std::string section_;
  std::unique_ptr<QtSerialPort> port_;

  // A time of its own for each write: QSettings re-reads a file only when its size or time
  // changed.
  void WriteConf(const QByteArray& bytes) {
    QDir().mkpath(folder_);
    QFile f(file_);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    static time_t stamp = 1000000000;
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ++stamp;
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(file_).constData(), times, 0), 0);
  }

  static QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }

  // Every one of the 27 values is in the file and reads back as the port holds it.
  void VerifySavedWhole() {
    QtSerialPort reader;
    reader.SetErrorNoise(0);
    reader.SetBaudRate(1);
    reader.LoadSettings(kKeyPath, section_);
    QCOMPARE(reader.CommPort(), port_->CommPort());
    QCOMPARE(reader.BaudRate(), port_->BaudRate());
    QCOMPARE(reader.DataBits(), port_->DataBits());
    QCOMPARE(reader.FlowControl().Bits(), port_->FlowControl().Bits());
    QCOMPARE(reader.XONChar(), port_->XONChar());
    QCOMPARE(reader.ClusterSize(), port_->ClusterSize());
    QCOMPARE(reader.ErrorNoise(), port_->ErrorNoise());
    QCOMPARE(reader.Active(), false);
    QSettings raw(file_, QSettings::IniFormat);
    for (const char* name : {"CommPort",
                             "BaudRate",
                             "ParityType",
                             "ParityErrorChar",
                             "ParityErrorReplacement",
                             "StopBits",
                             "DataBits",
                             "XONChar",
                             "XOFFChar",
                             "XONLimDiv",
                             "XOFFLimDiv",
                             "FlowControl",
                             "StripNullChars",
                             "EventChar",
                             "RTOCharDelayTime",
                             "RTOExtraDelayTime",
                             "ClusterSize",
                             "RxQueueSize",
                             "TxQueueSize",
                             "WTOCharDelayTime",
                             "WTOExtraDelayTime",
                             "XTOAuto",
                             "RTSState",
                             "DTRState",
                             "BREAKState",
                             "ErrorNoise",
                             "Active"})
      QVERIFY2(raw.contains(name), name);
  }

  void VerifyStillWorks() {
    const QString problem = LinkWorks(*port_);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
  }

  // Settings that differ from the defaults in every kind of value, so a save has work to do.
  void ChangeSettings() {
    port_->SetCommPort("/dev/serial/by-id/usb-Tovik_Test_Adapter_0123456789-if00-port0");
    port_->SetBaudRate(19200);
    port_->SetDataBits(7);
    port_->SetFlowControl(serial::Flow::kRtsCts);
    port_->SetXONChar('A');
    port_->SetClusterSize(100);
  }

 private slots:
  void initTestCase() {
    // Before anything touches settings: QSettings fixes its folder at first use.
    QVERIFY(home_.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path()));
    folder_ = home_.filePath("Tovik");
  }

  void init() {
    static int n = 0;
    section_ = "Tovik" + std::to_string(++n);
    file_ = folder_ + "/" + QString::fromStdString(section_) + ".conf";
    QDir(folder_).removeRecursively();
    QFile::remove(folder_);
    port_ = std::make_unique<QtSerialPort>();
    port_->SetErrorNoise(255);  // as the main window sets it
  }
  void cleanup() { port_.reset(); }

  void loadDamagedFile_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("commPort");
    QTest::addColumn<uint>("baudRate");
    QTest::addColumn<uint>("dataBits");
    QTest::addColumn<bool>("damaged");  // not read whole: kept aside and told
    QTest::newRow("empty") << QByteArray() << "COM2" << 9600u << 8u << false;
    QTest::newRow("binary garbage")
        << QByteArray::fromStdString(Pattern(3000, 11)) << "COM2" << 9600u << 8u << false;
    QTest::newRow("lines without values")
        << QByteArray("[General]\nCommPort\n=\n[[\nBaudRate=\n\\\n") << "COM2" << 9600u << 8u
        << true;
    QTest::newRow("values of the wrong kind")
        << QByteArray(
               "[General]\nCommPort=/dev/ttyS9\nBaudRate=@Rect(1 2 3 4)\n"
               "DataBits=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5QHash\\0)\n")
        << "/dev/ttyS9" << 9600u << 8u << false;
    QTest::newRow("numbers out of range")
        << QByteArray("[General]\nBaudRate=-5\nDataBits=300\nClusterSize=99999\n") << "COM2"
        << 9600u << 8u << false;
    QTest::newRow("not numbers")
        << QByteArray("[General]\nBaudRate=fast\nDataBits=7 bits\nCommPort=COM3\n") << "COM3"
        << 9600u << 8u << false;
    QTest::newRow("cut off in a value")
        << QByteArray("[General]\nCommPort=COM4\nBaudRate=192") << "COM4" << 192u << 8u << false;
    QTest::newRow("a section without its bracket")
        << QByteArray("[General\nCommPort=COM4\nBaudRate=1200\n") << "COM4" << 1200u << 8u << true;
    QTest::newRow("a stray equals sign")
        << QByteArray("[General]\nCommPort=COM4\n=\nBaudRate=1200\n") << "COM4" << 1200u << 8u
        << false;
    QTest::newRow("noise in a section name")
        << QByteArray("[General]\nCommPort=COM5\n[\x01\xfe\xff\x80\n") << "COM5" << 9600u << 8u
        << true;
  }

  void loadDamagedFile() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, commPort);
    QFETCH(uint, baudRate);
    QFETCH(uint, dataBits);
    QFETCH(bool, damaged);
    WriteConf(contents);
    const QString kept = file_ + ".bad";
    QFile::remove(kept);

    port_->LoadSettings(kKeyPath, section_);
    QCOMPARE(port_->SettingsDamage().found, damaged);
    if (damaged) {
      QCOMPARE(QString::fromStdString(port_->SettingsDamage().copy), kept);
      QCOMPARE(Contents(kept), contents);
    } else {
      QVERIFY(!QFileInfo::exists(kept));
    }
    QCOMPARE(QString::fromStdString(port_->CommPort()), commPort);
    QCOMPARE(port_->BaudRate(), baudRate);
    QCOMPARE(uint(port_->DataBits()), dataBits);
    QVERIFY(!port_->Active());
    QVERIFY2(Contents(file_) == contents, "loading changed the file");

    ChangeSettings();
    QVERIFY(port_->SaveSettings(kKeyPath, section_));
    VerifySavedWhole();
    // A whole new file; the damaged one stays kept as it was.
    QCOMPARE(QSettings(file_, QSettings::IniFormat).status(), QSettings::NoError);
    if (damaged) QCOMPARE(Contents(kept), contents);
    VerifyStillWorks();
  }

  // The settings file cannot be read at all.
  void unreadableFile() {
    QByteArray before;
    if (geteuid() == 0) {
      // Root reads through permission bits: a folder where the file should be.
      QVERIFY(QDir().mkpath(file_));
    } else {
      WriteConf("[General]\nCommPort=COM5\n");
      QVERIFY(QFile::setPermissions(file_, QFileDevice::Permissions()));
      before = "[General]\nCommPort=COM5\n";
    }
    port_->LoadSettings(kKeyPath, section_);
    QCOMPARE(port_->CommPort(), std::string("COM2"));
    QCOMPARE(port_->ErrorNoise(), uint8_t(2));
    QVERIFY(!port_->Active());

    ChangeSettings();
    QVERIFY(!port_->SaveSettings(kKeyPath, section_));
    if (geteuid() == 0) {
      QVERIFY(QFileInfo(file_).isDir());
      QVERIFY(QDir(file_).isEmpty());
    } else {
      QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      QCOMPARE(Contents(file_), before);
    }
    VerifyStillWorks();
  }

  // Saving fails; what was on disk stays exactly as it was, never half-written.
  void saveRefused_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("disk full mid-write") << "full";
    QTest::newRow("file unwritable") << "file";
    QTest::newRow("folder read-only") << "folder";
  }
  void saveRefused() {
    QFETCH(QString, how);
    const QByteArray before = "[General]\nCommPort=COM6\nBaudRate=4800\nActive=0\n";
    WriteConf(before);
    port_->LoadSettings(kKeyPath, section_);
    QCOMPARE(port_->BaudRate(), 4800u);
    ChangeSettings();
    {
      SaveBlocker blocked(how, file_, folder_, before.size());
      if (!blocked.ok())
        QSKIP(
            "running as root on a file system without the immutable flag: no way to make "
            "a file unwritable");
      QVERIFY(!port_->SaveSettings(kKeyPath, section_));
    }
    QCOMPARE(Contents(file_), before);
    // No part-written copy is left beside it.
    for (const QString& name : QDir(folder_).entryList(QDir::Files | QDir::Hidden))
      QVERIFY2(name == QFileInfo(file_).fileName() || name.endsWith(".lock"), qPrintable(name));

    // Once the disk takes it again, the same save goes through whole.
    QVERIFY(port_->SaveSettings(kKeyPath, section_));
    VerifySavedWhole();
    VerifyStillWorks();
  }

  // No configuration folder: loading gives the defaults, saving makes the folder and the file.
  void folderMissing() {
    QVERIFY(!QFileInfo::exists(folder_));
    port_->LoadSettings(kKeyPath, section_);
    QCOMPARE(port_->CommPort(), std::string("COM2"));
    QCOMPARE(port_->ErrorNoise(), uint8_t(2));
    ChangeSettings();
    port_->SaveSettings(kKeyPath, section_);
    VerifySavedWhole();
    VerifyStillWorks();
  }

  // The folder cannot be made (a file has its name): the save fails and harms nothing.
  void folderCannotBeMade() {
    {
      QFile blocker(folder_);
      QVERIFY(blocker.open(QIODevice::WriteOnly));
      blocker.write("not a folder");
    }
    port_->LoadSettings(kKeyPath, section_);
    QCOMPARE(port_->CommPort(), std::string("COM2"));
    ChangeSettings();
    QVERIFY(!port_->SaveSettings(kKeyPath, section_));
    QVERIFY(QFileInfo(folder_).isFile());
    QCOMPARE(Contents(folder_), QByteArray("not a folder"));
    VerifyStillWorks();
  }
};

QTEST_GUILESS_MAIN(TestSettingsFaults)
#include "tst_faults_settings.moc"
