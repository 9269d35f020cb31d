// The help window: its form, its text, and that the text can be read and copied but not edited.
#include <QClipboard>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include "common/QtText.h"
#include "help/Pomoc.h"

// Drives a real help window with simulated keys, clicks and window events, and compares what its
// memo then holds. QtTest calls init before each test and each data row, so every one starts with
// a new window and nothing typed, scrolled or selected earlier carries over. Tests that depend on
// the screen, keys or scrolling first show the window and wait until it is exposed. The clipboard
// outlives the windows, so the tests that use it set or clear it first.
class TestPomoc : public QObject {
  Q_OBJECT

 private:
  // Turns null when the window is destroyed, which lets closingHides tell a hidden window from a
  // deleted one.
  QPointer<TFpomoc> window_;

  // Lines count from 1 and blocks from 0, so Line(3) reads block 2. A number past the end gives an
  // invalid block with empty text, so an expected empty line proves something only together with
  // the block count checked in text().
  QString Line(int number) const {
    return window_->Pomoc->document()->findBlockByNumber(number - 1).text();
  }

 private slots:
  void init() {
    // Null before the first test, and deleting null does nothing.
    delete window_;
    window_ = new TFpomoc;
  }
  // init deletes only the window before its own, so the last one is left for here.
  void cleanupTestCase() { delete window_; }

  void form() {
    QVERIFY(window_->isWindow());
    QVERIFY(window_->isHidden());
    QCOMPARE(window_->windowTitle(), QString("Tovik pomoc"));
    // Equal minimum and maximum sizes fix the window, which is why the resize to 600 by 400 below
    // must leave it at 424 by 152.
    QCOMPARE(window_->minimumSize(), QSize(424, 152));
    QCOMPARE(window_->maximumSize(), QSize(424, 152));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QCOMPARE(window_->pos(), QPoint(214, 179));
    window_->resize(600, 400);
    QCOMPARE(window_->size(), QSize(424, 152));

    QPlainTextEdit* memo = window_->Pomoc;
    QCOMPARE(memo->geometry(), QRect(8, 8, 409, 137));
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->font().family(), QString("MS Sans Serif"));
    QCOMPARE(memo->font().pixelSize(), 11);
    QCOMPARE(memo->viewport()->palette().color(QPalette::Base),
             window_->palette().color(QPalette::Window));
  }

  void text() {
    QCOMPARE(window_->Pomoc->document()->blockCount(), 96);
    // The whole text must survive the trip to code page 1250, in which the program keeps it.
    const QString all = window_->Pomoc->toPlainText();
    QCOMPARE(FromCp1250(ToCp1250(all)), all);
    // A question mark already standing in for a lost letter is plain ASCII and passes the round
    // trip unchanged, so it has to be looked for separately.
    QVERIFY(!all.contains(u'?'));
  }

  void lines_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    const QString rule(62, u'_');
    const struct {
      int number;
      const char16_t* text;
    } lines[] = {
        {1, u"Tovik - program testujący komunikację z wyświetlaczami ZTR/ZTB"},
        {8, u"Może wysyłać pakiety w formacie ZTR/ZTB ASCII lub dowolne ciągi znaków ."},
        {13, u"1. Praca z protokołem Qex ASCII."},
        {15, u"Skład pakietu musi odpowiadać nastawom wyświetlacza odbierającego!"},
        {18, u"[znacznik startu] [adres] [atrybut] dane [znacznik końca}"},
        {31, u"2. Wysyłanie dowolnych ciągów znaków ASCII"},
        {38, u"Wysłanie następuje po naciśnięciu przycisku \"Wyslij\"."},
        {41, u"3. Odbiór danych"},
        {44, u"Odebrana dane są oznaczone komentarzem \"Odebrane\"."},
        {47, u"4. Obsługa programu"},
        {49, u"a)  Ustawienia  portu szeregowego"},
        {54, u"Ustawienia portu sa przez program zapamiętywane."},
        {59, u"b] wstawianie typowych elementów ramki dla protokołu Qex"},
        {67, u"\"Kropka\" - bajt kodujący położenie kropki"},
        {68, u"\"Atrybut\"  - bajt konfiguracyjny wyświetlacza (jasność, miganie, wygaszenie)"},
        {72, u"b) Formatowanie pakietu w oknie \"Dane:\""},
        {78, u"\"$xy\", gdzie xy musi wystąpić w formacie hex."},
        {79, u"Przykładowo:   zapis \"$0D\" zostaje zinterpretowany jako znak kontrolny \"CR\"."},
        {86, u"c) Wysyłanie"},
        {89, u"Pakiet z pustym zbiorem danych nie zostanie wysłany."},
        {91, u"d) Okno terminala"},
        {95, u"Znaki sterujące są w ciągu ASCII reprezentowane przez symbol prostokąta."},
    };
    for (const auto& l : lines) {
      QTest::addRow("line %d", l.number) << l.number << QString::fromUtf16(l.text);
      // A heading's next line is empty; so are the lines that part the sections.
      if (l.text[1] == u')' || l.text[1] == u']' || l.text[1] == u'.')
        QTest::addRow("after heading at %d", l.number) << l.number + 1 << QString();
    }
    QTest::newRow("rule above edition") << 2 << rule;
    QTest::newRow("rule below edition") << 4 << rule;
    // These empty lines do not follow a heading from the table, so the loop above adds no row for
    // them.
    for (int empty : {5, 11, 12, 28, 29, 30, 39, 40, 45, 46, 57, 58, 70, 71, 84, 85, 90})
      QTest::addRow("parting line %d", empty) << empty << QString();
  }

  void lines() {
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(Line(number), text);
  }

  void editionLine() {
    QVERIFY(Line(3).startsWith(QStringLiteral("wersja 1,   WIN: 95, 98, NT, 2000, XP")));
    QVERIFY(Line(88).contains(QStringLiteral(u"\"Wyślij\"")));
  }

  void typingChangesNothing() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QPlainTextEdit* memo = window_->Pomoc;
    const QString before = memo->toPlainText();
    // Without text on the clipboard Ctrl+V would change nothing even in an editable memo.
    QGuiApplication::clipboard()->setText(QStringLiteral("wklejony tekst"));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("abc "));
    // keyClicks takes Latin-1 characters, so this letter is sent as the text of a key event.
    QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, QStringLiteral(u"ą"), Qt::NoModifier);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    // With the whole text selected, the cut and the Delete that follow would empty an editable
    // memo.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Delete);
    QCOMPARE(memo->toPlainText(), before);
    QCOMPARE(memo->document()->blockCount(), 96);
  }

  void selectAndCopy() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QPlainTextEdit* memo = window_->Pomoc;
    memo->setFocus();
    // Text left by an earlier test must not pass for a copy made here.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), memo->toPlainText());

    // A double click on the first word of the title selects it.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home has also dropped the selection, so the rectangle marks the start of the text. It
    // is in viewport coordinates, hence the click goes to the viewport, 6 pixels to the right to
    // land inside the word.
    const QRect first = memo->cursorRect();
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier,
                       first.center() + QPoint(6, 0));
    QCOMPARE(memo->textCursor().selectedText(), QString("Tovik"));
  }

  void closingHides() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QPlainTextEdit* memo = window_->Pomoc;
    QScrollBar* bar = memo->verticalScrollBar();
    // Leaves enough range for half of it to be a visible scroll.
    QVERIFY(bar->maximum() > 10);
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    // What the operator sees at the top of the memo.
    const int top = memo->cursorForPosition(QPoint(4, 4)).position();
    // At position 0 the last comparison would also hold for a memo that jumps back to its top.
    QVERIFY(top > 0);

    QVERIFY(window_->close());
    // The memo and bar pointers taken above stay valid only because the window lives on.
    QVERIFY(window_);  // not destroyed
    QVERIFY(window_->isHidden());

    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QCoreApplication::processEvents();
    QCOMPARE(memo->cursorForPosition(QPoint(4, 4)).position(), top);
    QCOMPARE(memo->document()->blockCount(), 96);
  }
};

QTEST_MAIN(TestPomoc)
#include "tst_pomoc.moc"
