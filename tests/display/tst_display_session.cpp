// The display at work without a window: the printed lines and the log for frames as they come,
// rejections in a row summed up, and a print output that goes away.
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>

#include "display/Session.h"

namespace {

const QByteArray kNoEnd =
    "rejected: brak znacznika końca ramki (przed nim przyszedł nowy znacznik początku)";
const QByteArray kNoStart = "rejected: brak znacznika początku ramki";
const QByteArray k1234 = "address=00 dots=00 attribute=00 shown=\"    1234\"";

// A session printing into memory.
class Printing {
 public:
  explicit Printing(const protocol::ExpectedFormat& format = {})
      : out_(open_memstream(&text_, &size_)), session_(new display::Session(format, out_)) {}
  ~Printing() {
    session_.reset();
    std::fclose(out_);
    std::free(text_);
  }
  display::Session& session() { return *session_; }
  // The lines printed so far; Finish() first for those the end tells.
  QList<QByteArray> Lines() {
    std::fflush(out_);
    QList<QByteArray> lines = QByteArray(text_, qsizetype(size_)).split('\n');
    lines.removeLast();
    return lines;
  }
  void Finish() { session_.reset(); }

 private:
  char* text_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* out_;
  std::unique_ptr<display::Session> session_;
};

}  // namespace

class TestDisplaySession : public QObject {
  Q_OBJECT

 private slots:
  // Fed at once; the lines printed by the end, each line's "(xN)" also in the log's line.
  void repeatsSummed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("printed");
    const QByteArray frame =
        "\x02"
        "0000001234\x03";
    QTest::newRow("markers, then a frame")
        << QByteArray(5, '\x02') + frame << QList<QByteArray>{kNoEnd, kNoEnd + " (x4)", k1234};
    QTest::newRow("markers to the end")
        << QByteArray(6, '\x02') << QList<QByteArray>{kNoEnd, kNoEnd + " (x4)"};
    QTest::newRow("two in a row: no count")
        << QByteArray(2, '\x02') + frame << QList<QByteArray>{kNoEnd, kNoEnd, k1234};
    QTest::newRow("frames between: none summed")
        << frame + "\x02" + frame + "\x02" + frame
        << QList<QByteArray>{k1234, kNoEnd, k1234, kNoEnd, k1234};
    const QByteArray other =
        "\x02"
        "050000x\x03";
    QTest::newRow("kinds in turn")
        << "\x03" + other + "\x03" + other
        << QList<QByteArray>{
               "rejected: brak znacznika początku ramki", "rejected: ramka dla innego adresu (05)",
               "rejected: brak znacznika początku ramki", "rejected: ramka dla innego adresu (05)"};
    QTest::newRow("another address, then a third")
        << other + other + other +
               "\x02"
               "060000x\x03"
        << QList<QByteArray>{"rejected: ramka dla innego adresu (05)",
                             "rejected: ramka dla innego adresu (05) (x2)",
                             "rejected: ramka dla innego adresu (06)"};
  }

  void repeatsSummed() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QByteArray>, printed);
    Printing p;
    p.session().Feed(bytes.toStdString());
    p.session().TellRepeats();
    const std::deque<std::string> log = p.session().Log().Lines();
    p.Finish();
    QCOMPARE(p.Lines(), printed);
    QCOMPARE(log.size(), std::size_t(printed.size()));
    for (qsizetype i = 0; i < printed.size(); ++i) {
      const qsizetype times = printed[i].indexOf(" (x");
      if (times >= 0) QVERIFY(QByteArray::fromStdString(log[i]).contains(printed[i].mid(times)));
    }
  }

  // A flood that does not stop is told now and then, with no other event: no more than once a
  // second. End markers alone, so that no frame waits for its end and times out meanwhile.
  void repeatsToldMeanwhile() {
    Printing p;
    std::size_t fed = 100;
    p.session().Feed(std::string(fed, '\x03'));
    QCOMPARE(p.Lines(), QList<QByteArray>{kNoStart});
    QTRY_COMPARE_WITH_TIMEOUT(p.Lines(), (QList<QByteArray>{kNoStart, kNoStart + " (x99)"}), 10000);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2500) {
      p.session().Feed(std::string(10, '\x03'));
      fed += 10;
      QTest::qWait(20);
    }
    const qint64 seconds = clock.elapsed() / 1000;
    const QList<QByteArray> lines = p.Lines();
    QVERIFY2(lines.size() - 2 <= seconds + 1, qPrintable(QString::number(lines.size())));
    // Nothing lost: the counts add up to the markers.
    p.Finish();
    std::size_t total = 0;
    for (const QByteArray& line : p.Lines()) {
      const qsizetype times = line.indexOf(" (x");
      total += times < 0 ? 1 : line.mid(times + 3).chopped(1).toULongLong();
    }
    QCOMPARE(total, fed);
  }

  // A chain 01-04: each display shows the last frame of its own address, each frame is printed
  // once with its address, a frame for no display of the chain once as rejected; a frame with
  // no address is shown by all. Each frame taken is answered with one ACK, those of one read in
  // one write.
  void chain() {
    protocol::ExpectedFormat format;
    format.address = 0x01;
    format.chain = 4;
    Printing p(format);
    std::string written;
    p.session().SetLineWriter([&](std::string_view bytes) { written += "|" + std::string(bytes); });
    p.session().Feed(
        "\x02"
        "010000"
        "1\x03");
    p.session().SetAnswering(true);
    p.session().Feed(
        "\x02"
        "030000"
        "3\x03"
        "\x02"
        "050000"
        "5\x03"
        "\x02"
        "040000"
        "4\x03");
    p.session().Feed(
        "\x02"
        "030000"
        "33\x03");
    QCOMPARE(p.Lines(), (QList<QByteArray>{
                            "address=01 dots=00 attribute=00 shown=\"       1\"",
                            "address=03 dots=00 attribute=00 shown=\"       3\"",
                            "rejected: ramka dla innego adresu (05)",
                            "address=04 dots=00 attribute=00 shown=\"       4\"",
                            "address=03 dots=00 attribute=00 shown=\"      33\"",
                        }));
    QCOMPARE(written, std::string("|\x06\x06|\x06"));
    const std::string shown[] = {"       1", std::string(8, ' '), "      33", "       4"};
    for (int i = 0; i < 4; ++i) QCOMPARE(p.session().FaceAt(i).shown, shown[i]);
    QCOMPARE(p.session().FaceAt(4).shown, std::string(8, ' '));
    QCOMPARE(p.session().CurrentFace().shown, std::string("      33"));

    format.addressOn = false;
    p.session().SetFormat(format);
    p.session().Feed(
        "\x02"
        "0000"
        "7\x03");
    for (int i = 0; i < 4; ++i) QCOMPARE(p.session().FaceAt(i).shown, std::string("       7"));
  }

  // The reader of the printed lines went away: no signal kills the display, the failure is told
  // once, and nothing more is written.
  void printOutputGone() {
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    QCOMPARE(pipe(fds), 0);
    close(fds[0]);
    std::FILE* out = fdopen(fds[1], "w");
    QVERIFY(out);
    {
      display::Session session({}, out);
      QSignalSpy failed(&session, &display::Session::PrintFailed);
      session.Print("line=x");
      QCOMPARE(failed.size(), 1);
      QCOMPARE(failed[0][0].toInt(), EPIPE);
      session.Feed(
          "\x02"
          "0000001234\x03");
      QCOMPARE(session.Taken(), std::size_t(1));
      QCOMPARE(failed.size(), 1);
    }
    std::fclose(out);
  }
};

QTEST_GUILESS_MAIN(TestDisplaySession)
#include "tst_display_session.moc"
