// The display's own line: the folder of its links, the link to its pseudo-terminal, and the
// name that a second display may not take.
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

#include "display/linux/OwnLine.h"
#include "tests/support/linux/PtyPair.h"

using display::FindLinkFolder;
using display::OwnLine;

// Each test works in a temporary folder of its own, passed as the place where FindLinkFolder falls
// back and where OwnLine::Make puts its link. Results are read with lstat and readlink, which see
// the link itself and not its target, so a link that points nowhere still counts as there.
class TestDisplayLink : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
  }

  void madeUnderTmpWithMode700() {
    // With no runtime folder given, the folder is made under root() and named after the user id.
    // An empty string, further down, counts as none given.
    const display::LinkFolder folder = FindLinkFolder(nullptr, getuid(), root());
    QCOMPARE(QString::fromStdString(folder.error), QString());
    QCOMPARE(folder.path, root() + "/tovik-display-" + std::to_string(getuid()));
    struct stat st {};
    QCOMPARE(lstat(folder.path.c_str(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    // Found again as it is.
    QCOMPARE(FindLinkFolder("", getuid(), root()).path, folder.path);
  }

  void refused_data() {
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("error");
    QTest::newRow("open to others") << "mode755"
                                    << "jest dostępny dla innych";
    QTest::newRow("symbolic link") << "symlink"
                                   << "nie jest katalogiem";
    QTest::newRow("a file") << "file"
                            << "nie jest katalogiem";
    QTest::newRow("another user's") << "foreign"
                                    << "należy do innego użytkownika";
  }

  void refused() {
    QFETCH(QString, make);
    QFETCH(QString, error);
    const std::string path = root() + "/tovik-display-" + std::to_string(getuid());
    if (make == "mode755") {
      QCOMPARE(mkdir(path.c_str(), 0755), 0);
      // The umask cuts mkdir's mode: under 077 the folder would come out as 0700 and be accepted.
      // chmod sets the bits whatever the umask.
      QCOMPARE(chmod(path.c_str(), 0755), 0);
    } else if (make == "symlink") {
      // The target is the user's own with mode 0700 and would pass by itself, so the refusal can
      // come only from the link.
      const std::string good = root() + "/elsewhere";
      QCOMPARE(mkdir(good.c_str(), 0700), 0);
      QCOMPARE(symlink(good.c_str(), path.c_str()), 0);
    } else if (make == "file") {
      const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
      QVERIFY(fd >= 0);
      close(fd);
    } else {
      // Giving a folder away takes root's rights. The mode below is 0700, which leaves the owner
      // as the one reason to refuse.
      if (getuid() != 0) QSKIP("giving a folder to another user needs root");
      QCOMPARE(mkdir(path.c_str(), 0700), 0);
      QCOMPARE(chown(path.c_str(), 4242, 4242), 0);
    }
    const display::LinkFolder folder = FindLinkFolder(nullptr, getuid(), root());
    QVERIFY(folder.path.empty());
    QVERIFY2(QString::fromStdString(folder.error).contains(error), folder.error.c_str());
  }

  void runtimeDirFirst() {
    const std::string runtime = root() + "/run";
    QCOMPARE(mkdir(runtime.c_str(), 0700), 0);
    QCOMPARE(FindLinkFolder(runtime.c_str(), getuid(), root()).path, runtime);
    // Once open to others, the runtime folder is refused outright: the empty path shows that there
    // is no falling back to the folder under root(). The same holds for a relative name.
    QCOMPARE(chmod(runtime.c_str(), 0777), 0);
    QVERIFY(FindLinkFolder(runtime.c_str(), getuid(), root()).path.empty());
    QVERIFY(FindLinkFolder("run", getuid(), root()).path.empty());
  }

  // The runtime folder named through a symbolic link in another's folder: refused however the
  // name ends, since the link is followed.
  void runtimeDirThroughALink_data() {
    // With a slash after it, a link's name resolves to the target even for lstat, so looking at
    // the name as given would show only the good folder. "/sub/.." ends at that same folder by way
    // of the link.
    QTest::addColumn<QString>("suffix");
    QTest::newRow("as it is") << "";
    QTest::newRow("trailing slash") << "/";
    QTest::newRow("two slashes") << "//";
    QTest::newRow("slash dot") << "/.";
    QTest::newRow("slash dot dot") << "/sub/..";
  }

  void runtimeDirThroughALink() {
    QFETCH(QString, suffix);
    const std::string good = root() + "/own";
    QCOMPARE(mkdir(good.c_str(), 0700), 0);
    QCOMPARE(mkdir((good + "/sub").c_str(), 0700), 0);
    const std::string pub = root() + "/pub";
    QCOMPARE(mkdir(pub.c_str(), 0777), 0);
    QCOMPARE(chmod(pub.c_str(), 01777), 0);
    QCOMPARE(symlink(good.c_str(), (pub + "/lnk").c_str()), 0);
    const std::string named = pub + "/lnk" + suffix.toStdString();
    const display::LinkFolder folder = FindLinkFolder(named.c_str(), getuid(), root());
    QCOMPARE(folder.path, std::string());
    QVERIFY(!folder.error.empty());
  }

  // A folder of its own named with a trailing slash is the folder.
  void runtimeDirWithTrailingSlash() {
    const std::string runtime = root() + "/run";
    QCOMPARE(mkdir(runtime.c_str(), 0700), 0);
    // The path comes back without the slashes: a name ending in "/run//" gives one ending in
    // "/run".
    QCOMPARE(FindLinkFolder((runtime + "//").c_str(), getuid(), root()).path, runtime);
  }

  // What a crash or exit() leaves to RemoveLinkNow: the link of the last line made, only while it
  // still points to that line.
  void linkRemovedNow() {
    std::string error;
    const std::unique_ptr<OwnLine> line = OwnLine::Make(root(), "tovik-display", error);
    QVERIFY2(line, error.c_str());
    struct stat st {};
    QCOMPARE(lstat(line->LinkPath().c_str(), &st), 0);
    // It takes no argument and acts on the line last made in this process. That line is still
    // alive, so LinkPath() goes on giving the name although the link is gone.
    display::RemoveLinkNow();
    QCOMPARE(lstat(line->LinkPath().c_str(), &st), -1);
    // Another's link on the name since is left alone.
    QCOMPARE(symlink("/dev/null", line->LinkPath().c_str()), 0);
    display::RemoveLinkNow();
    QCOMPARE(lstat(line->LinkPath().c_str(), &st), 0);
    // The next line made is the one it takes care of; once that line is gone itself, nothing is
    // left for it to take.
    std::unique_ptr<OwnLine> next = OwnLine::Make(root(), "other", error);
    QVERIFY2(next, error.c_str());
    const std::string nextLink = next->LinkPath();
    display::RemoveLinkNow();
    QCOMPARE(lstat(nextLink.c_str(), &st), -1);
    // The link is put back by hand so that reset() has one to take away. The symlink after it
    // succeeds only if reset() did so, because symlink fails on a name that exists. The new link
    // points to the first line's device and has to stay.
    QCOMPARE(symlink(next->DevicePath().c_str(), nextLink.c_str()), 0);
    next.reset();
    QCOMPARE(symlink(line->DevicePath().c_str(), nextLink.c_str()), 0);
    display::RemoveLinkNow();
    QCOMPARE(lstat(nextLink.c_str(), &st), 0);
  }

  void linkCarriesBytes() {
    std::string error;
    const std::unique_ptr<OwnLine> line = OwnLine::Make(root(), "tovik-display", error);
    QVERIFY2(line, error.c_str());
    QCOMPARE(line->LinkPath(), root() + "/tovik-display");
    char target[128] = {};
    // readlink writes no terminating zero; the zeroed buffer, with its last byte held back,
    // supplies it.
    QVERIFY(readlink(line->LinkPath().c_str(), target, sizeof target - 1) > 0);
    QCOMPARE(std::string(target), line->DevicePath());
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
    const int peer = open(line->LinkPath().c_str(), O_WRONLY | O_NOCTTY);
    QVERIFY(peer >= 0);
    QVERIFY(support::WriteAll(peer,
                              "\x02"
                              "0000001234\x03"));
    close(peer);
    // Twelve bytes: the start byte, ten characters and the end byte. The peer has already closed,
    // so what it wrote has to outlast it.
    const std::string got = support::ReadExactly(line->Fd(), 12);
    QCOMPARE(got, std::string("\x02"
                              "0000001234\x03"));
  }

  void secondDisplayOnTheNameStops() {
    std::string error;
    // Held to the end of the test, because a line that is destroyed gives its name up. Both lines
    // are in one process, and the second is still refused.
    const std::unique_ptr<OwnLine> first = OwnLine::Make(root(), "bench", error);
    QVERIFY2(first, error.c_str());
    QVERIFY(!OwnLine::Make(root(), "bench", error));
    QCOMPARE(QString::fromStdString(error),
             QString::fromStdString("nazwa " + root() +
                                    "/bench jest zajęta: działa już na niej inny wyświetlacz"));
    // Another name is free.
    QVERIFY(OwnLine::Make(root(), "bench-2", error));
  }

  // The system's reason in Polish, whatever language the system speaks.
  void nameTooLongSaidInPolish() {
    // The lock file's name is a dot, the name and ".lock", here 306 characters, over the usual
    // Linux limit of 255. The error gives that path, so Make fails at the lock file.
    const std::string name(300, 'a');
    std::string error;
    QVERIFY(!OwnLine::Make(root(), name, error));
    QCOMPARE(QString::fromStdString(error),
             QString::fromStdString(root() + "/." + name + ".lock: za długa nazwa pliku"));
  }

  void linkGoesWithTheDisplay() {
    std::string error;
    std::unique_ptr<OwnLine> line = OwnLine::Make(root(), "tovik-display", error);
    QVERIFY(line);
    const std::string path = line->LinkPath();
    // Destroying the line removes its link and frees the name, so Make succeeds on it again below.
    line.reset();
    struct stat st {};
    QCOMPARE(lstat(path.c_str(), &st), -1);
    QVERIFY(OwnLine::Make(root(), "tovik-display", error));
  }

  void staleLinkTakenOver() {
    const std::string path = root() + "/tovik-display";
    // symlink does not check its target, so the link can point to a terminal that is not there.
    // Make replaces such a link, but refuses a plain file on the name, as the next test shows.
    QCOMPARE(symlink("/dev/pts/9999", path.c_str()), 0);
    std::string error;
    const std::unique_ptr<OwnLine> line = OwnLine::Make(root(), "tovik-display", error);
    QVERIFY2(line, error.c_str());
    char target[128] = {};
    QVERIFY(readlink(path.c_str(), target, sizeof target - 1) > 0);
    QCOMPARE(std::string(target), line->DevicePath());
  }

  void fileOnTheNameLeftAlone() {
    const std::string path = root() + "/tovik-display";
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    close(fd);
    std::string error;
    QVERIFY(!OwnLine::Make(root(), "tovik-display", error));
    QVERIFY(QString::fromStdString(error).contains("nie jest dowiązaniem"));
    struct stat st {};
    QCOMPARE(lstat(path.c_str(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
  }

  // A peer that opens the line exclusively and goes leaves the mark; the next peer could not
  // open the line without root if it stayed.
  void exclusiveMarkClearedOncePeerIsGone() {
    std::string error;
    const std::unique_ptr<OwnLine> line = OwnLine::Make(root(), "tovik-display", error);
    QVERIFY(line);
    const int peer = open(line->LinkPath().c_str(), O_RDWR | O_NOCTTY);
    QVERIFY(peer >= 0);
    // TIOCEXCL makes later opens fail, except for root. The peer also takes a lock on the device.
    // While it is open the mark must survive ClearLeftExclusive; closing it releases the lock, and
    // the next call must clear the mark.
    QCOMPARE(ioctl(peer, TIOCEXCL), 0);
    QCOMPARE(flock(peer, LOCK_EX | LOCK_NB), 0);
    line->ClearLeftExclusive();
    int exclusive = 0;
    QCOMPARE(ioctl(peer, TIOCGEXCL, &exclusive), 0);
    QCOMPARE(exclusive, 1);  // the peer is still there
    close(peer);
    line->ClearLeftExclusive();
    const int probe = open(line->DevicePath().c_str(), O_RDWR | O_NOCTTY);
    QVERIFY(probe >= 0);
    // For root the open succeeds with or without the mark, so the mark itself is read too.
    QCOMPARE(ioctl(probe, TIOCGEXCL, &exclusive), 0);
    QCOMPARE(exclusive, 0);
    close(probe);
  }

 private:
  std::string root() const { return tmp_->path().toStdString(); }
  std::unique_ptr<QTemporaryDir> tmp_;
};

// There are no widgets here, so the tests run without a GUI application and need no display
// server.
QTEST_GUILESS_MAIN(TestDisplayLink)
#include "tst_display_link.moc"
