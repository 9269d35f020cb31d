// The sequence's file on the disk: in the user's documents folder under a name with Polish
// letters (on Windows a C:\Users\...\Documents path with backslashes), written and read back to
// the same steps, a file edited by hand with CR LF and a byte order mark, and what is refused.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QStandardPaths>
#include <QtTest>

#include "composer/SequenceFile.h"

class TestSequenceFile : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(!documents.isEmpty());
    made_ = !QDir(documents).exists();
    QVERIFY(QDir().mkpath(documents));
    folder_ = QDir::toNativeSeparators(documents);
    if (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows)
      QVERIFY2(folder_.size() > 3 && folder_[1] == u':' && folder_[2] == u'\\',
               qPrintable(folder_));
    const QString tag = QString::number(QCoreApplication::applicationPid());
    name_ = folder_ + QDir::separator() + QStringLiteral("sekwencja-łódź-%1.txt").arg(tag);
  }
  void cleanup() { QFile::remove(name_); }
  // A folder made here goes again; the user's own stays.
  void cleanupTestCase() {
    if (made_) QDir().rmdir(folder_);
  }

  void writtenAndReadBack() {
    const std::vector<SequenceStep> steps{
        {500, "$020100001234$03"}, {0, "$02030000Łódź$0D$0A"}, {3600000, " $02$03 "}};
    QCOMPARE(WriteWholeFile(name_, SequenceText(steps)), QString());
    const SequenceFileRead read = ReadSequenceFile(name_);
    QCOMPARE(read.why, QString());
    QVERIFY(read.steps == steps);
    // Written again over the first, not appended to it.
    QCOMPARE(WriteWholeFile(name_, SequenceText({steps[0]})), QString());
    QCOMPARE(ReadSequenceFile(name_).steps.size(), std::size_t(1));
  }

  void editedByHand() {
    QFile file(name_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF# z Notatnika\r\n\r\n250 $02010000Żółw$03\r\n10 $0D$0A");
    file.close();
    const SequenceFileRead read = ReadSequenceFile(name_);
    QCOMPARE(read.why, QString());
    const std::vector<SequenceStep> steps{{250, "$02010000Żółw$03"}, {10, "$0D$0A"}};
    QVERIFY(read.steps == steps);
  }

  void refused_data() {
    QTest::addColumn<QByteArray>("text");  // empty: no file
    QTest::addColumn<QString>("why");      // %1: the file's name
    QTest::newRow("no file") << QByteArray() << "Nie można otworzyć pliku %1: nie ma takiego pliku";
    QTest::newRow("bad line") << QByteArray("500 $02$03\r\n# ok\r\nx500 $02$03\r\n")
                              << "%1, wiersz 3: wiersz nie zaczyna się czasem oczekiwania w "
                                 "milisekundach";
  }

  void refused() {
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    if (!text.isEmpty()) {
      QFile file(name_);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(text);
    }
    const SequenceFileRead read = ReadSequenceFile(name_);
    QCOMPARE(read.why, why.arg(name_));
    QVERIFY(read.steps.empty());
  }

  void folderRefused() {
    const SequenceFileRead read = ReadSequenceFile(folder_);
    QCOMPARE(read.why, QStringLiteral("Nie można otworzyć pliku %1: to folder").arg(folder_));
    QVERIFY(!WriteWholeFile(folder_, "10 $02$03\n").isEmpty());
  }

 private:
  QString folder_, name_;
  bool made_ = false;
};

QTEST_GUILESS_MAIN(TestSequenceFile)
#include "tst_sequence_file.moc"
