// A display that cannot make its own line tells why: in a box as well when it has a window. Its
// own line is a pseudo-terminal pair, which Windows lacks.
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "display/ByteSource.h"
#include "display/Session.h"
#include "display/linux/OwnLine.h"

class TestDisplayOwnLine : public QObject {
  Q_OBJECT

 private slots:
  // A display with a window, as the menu starts it, tells why it cannot start in a box as well;
  // one without a window only on standard error.
  void startFailureShown_data() {
    QTest::addColumn<bool>("noWindow");
    QTest::newRow("window") << false;
    QTest::newRow("no window") << true;
  }

  void startFailureShown() {
    QFETCH(bool, noWindow);
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    std::string error;
    const auto first = display::OwnLine::Make(runtime.path().toStdString(), "taken", error);
    QVERIFY2(first, error.c_str());
    display::Options options;
    options.link = "taken";
    options.noWindow = noWindow;
    display::Session session(options.format);
    QString told;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        told = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
      }
    });
    closer.start(20);
    QVERIFY(!display::OpenOrTell(options, session));
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(told, noWindow ? QString()
                            : "nazwa " + runtime.path() +
                                  "/taken jest zajęta: działa już na niej inny wyświetlacz.");
  }
};

QTEST_MAIN(TestDisplayOwnLine)
#include "tst_display_ownline.moc"
