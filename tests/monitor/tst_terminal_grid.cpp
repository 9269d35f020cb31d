/*
 * Checks how stored terminal lines wrap into rows, how rows and columns map to places in the text,
 * and how a selection moves over that text and copies it. A place is a line number and a column in
 * the unwrapped line, and the numbers run on when the list empties itself, so an old place cannot
 * point at a new line. Lines go into a TerminalLines, Update brings the grid in step with it, and
 * then rows, places and motions are asked of the grid. Selected text is read from the lines, not
 * from the grid.
 */
#include <QTest>
#include <string>

#include "monitor/TerminalGrid.h"
#include "monitor/TerminalSelection.h"

namespace {

// Keep the rows these lengths wrap to below 300 in total, or the list empties itself while it is
// being filled.
TerminalLines LinesOf(int width, const QList<int>& lengths, char fill = 'x') {
  TerminalLines lines(width);
  for (int n : lengths) lines.Add(std::string(std::size_t(n), fill));
  return lines;
}

// Copies by length, so bytes of any value come through, and QCOMPARE gets the same type on both
// sides.
QByteArray Bytes(const std::string& text) {
  return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace

// Qt Test pairs the slots by name: one ending in _data fills the table, and the slot it is named
// after runs once for each table row.
class TestTerminalGrid : public QObject {
  Q_OBJECT

 private slots:
  void linesKeepTheirNumbers();
  void rows_data();
  void rows();
  void places_data();
  void places();
  void selectedText_data();
  void selectedText();
  void selectionStaysOnItsLines();
  void motions_data();
  void motions();
  void word_data();
  void word();
};

void TestTerminalGrid::linesKeepTheirNumbers() {
  TerminalLines lines(10);
  QCOMPARE(lines.FirstNumber(), 0u);
  for (int i = 0; i < 299; ++i) lines.Add("a");
  QCOMPARE(lines.FirstNumber(), 0u);
  lines.Add("b");  // the 300th display line empties the list, the new line with it
  QCOMPARE(lines.Count(), std::size_t(0));
  QCOMPARE(lines.FirstNumber(), 300u);
  lines.Add("c");
  QCOMPARE(lines.FirstNumber(), 300u);
  QCOMPARE(lines.Line(0), std::string_view("c"));
}

void TestTerminalGrid::rows_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<QList<int>>("lengths");
  // Per display row: line index, first column, length.
  QTest::addColumn<QList<QList<int>>>("expected");
  // An empty line still takes a row, and a line of exactly the width takes one row with no empty
  // row after it: 25 characters at width 10 give rows of 10, 10 and 5.
  QTest::newRow("short, empty, exact and wrapped lines")
      << 10 << QList<int>{5, 0, 10, 11, 25}
      << QList<QList<int>>{{0, 0, 5},  {1, 0, 0},  {2, 0, 10},  {3, 0, 10},
                           {3, 10, 1}, {4, 0, 10}, {4, 10, 10}, {4, 20, 5}};
  QTest::newRow("one column") << 1 << QList<int>{3, 0}
                              << QList<QList<int>>{{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 0}};
  QTest::newRow("dump lines at the designed width")
      << 78 << QList<int>{33, 67} << QList<QList<int>>{{0, 0, 33}, {1, 0, 67}};
}

// The grid wraps exactly as the list counts display lines, also after a width change.
void TestTerminalGrid::rows() {
  QFETCH(int, width);
  QFETCH(QList<int>, lengths);
  QFETCH(QList<QList<int>>, expected);
  TerminalLines lines = LinesOf(width, lengths);
  TerminalGrid grid;
  grid.Update(lines);
  QCOMPARE(grid.Rows(), lines.DisplayLines());
  QCOMPARE(grid.Rows(), std::size_t(expected.size()));
  for (qsizetype r = 0; r < expected.size(); ++r) {
    const TerminalGrid::Row row = grid.RowAt(std::size_t(r));
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    QCOMPARE((QList<int>{int(row.index), int(row.from), int(row.length)}), expected[r]);
  }
  // The same grid is updated again for each width, so nothing may be left over from the last one.
  // Lengths 5, 0, 10, 11 and 25 at width 3 take 2, 1, 4, 4 and 9 rows, so the lines start at rows
  // 0, 2, 3, 7 and 11.
  for (int other : {1, 3, 7, 100}) {
    lines.SetWidthInChars(other);
    grid.Update(lines);
    QCOMPARE(grid.Rows(), lines.DisplayLines());
    std::size_t row = 0;
    for (std::size_t i = 0; i < lines.Count(); ++i) {
      // FirstRowOf takes a line's number, not its index, hence the sum.
      QCOMPARE(grid.FirstRowOf(grid.FirstNumber() + i), row);
      row += TerminalLines::DisplayLinesOf(lines.Line(i).size(), other);
    }
  }
}

void TestTerminalGrid::places_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("column");
  QTest::addColumn<int>("line");  // index in the list
  QTest::addColumn<int>("at");
  QTest::addColumn<int>("drawnRow");  // where that place is drawn
  QTest::addColumn<int>("drawnColumn");
  // Width 10; lines of 25, 0 and 10 characters: rows 0-2, 3, 4.
  QTest::newRow("inside a row") << 0 << 3 << 0 << 3 << 0 << 3;
  QTest::newRow("start of a wrapped row") << 1 << 0 << 0 << 10 << 1 << 0;
  // Row 1 holds columns 10 to 19 of the line, so its end is place 20, which is also the start of
  // row 2 and is drawn there.
  QTest::newRow("past a row's end is its end") << 1 << 40 << 0 << 20 << 2 << 0;
  QTest::newRow("past a line's end") << 2 << 9 << 0 << 25 << 2 << 5;
  QTest::newRow("an empty line") << 3 << 4 << 1 << 0 << 3 << 0;
  // Place 10 of a 10-character line has no following row to start, so it is drawn after the last
  // character, at column 10.
  QTest::newRow("end of a full row stays on it") << 4 << 10 << 2 << 10 << 4 << 10;
  // A row below the last gives the end of the text, whatever the column: column 0 was asked for
  // and the answer is 10.
  QTest::newRow("below the last row") << 99 << 0 << 2 << 10 << 4 << 10;
}

void TestTerminalGrid::places() {
  QFETCH(int, row);
  QFETCH(int, column);
  QFETCH(int, line);
  QFETCH(int, at);
  QFETCH(int, drawnRow);
  QFETCH(int, drawnColumn);
  TerminalLines lines(10);
  // An empty line counts as one display line, so 299 of them stop just short of the limit.
  for (int i = 0; i < 299; ++i) lines.Add("");
  lines.Add("z");  // the rule empties the list, so the lines below are not numbered from 0
  const std::uint64_t first = lines.FirstNumber();
  for (int n : {25, 0, 10}) lines.Add(std::string(std::size_t(n), 'p'));
  TerminalGrid grid;
  grid.Update(lines);

  const TerminalPlace place = grid.PlaceAt(std::size_t(row), std::size_t(column));
  QCOMPARE(place.line, first + std::uint64_t(line));
  QCOMPARE(place.column, std::size_t(at));
  std::size_t drawnAt = 0;
  // RowOf returns the row and puts the column into drawnAt, which is therefore compared only
  // afterwards.
  QCOMPARE(grid.RowOf(place, drawnAt), std::size_t(drawnRow));
  QCOMPARE(drawnAt, std::size_t(drawnColumn));
}

void TestTerminalGrid::selectedText_data() {
  QTest::addColumn<QList<int>>("anchor");  // line index, column
  QTest::addColumn<QList<int>>("caret");
  QTest::addColumn<QByteArray>("expected");
  // Width 4; the lines are "abcdefghij", "", "k\xA0\xAD\x7Fm".
  QTest::newRow("within a row") << QList<int>{0, 1} << QList<int>{0, 3} << QByteArray("bc");
  // Width 4 breaks the line after "abcd" and "efgh", yet columns 2 to 8 are copied without a line
  // break; only the end of a stored line gives one.
  QTest::newRow("across a wrap, no break")
      << QList<int>{0, 2} << QList<int>{0, 9} << QByteArray("cdefghi");
  QTest::newRow("backwards") << QList<int>{0, 9} << QList<int>{0, 2} << QByteArray("cdefghi");
  QTest::newRow("across lines") << QList<int>{0, 8} << QList<int>{2, 2}
                                << QByteArray("ij\n\nk\xA0");
  QTest::newRow("bytes as stored")
      << QList<int>{2, 0} << QList<int>{2, 5} << QByteArray("k\xA0\xAD\x7Fm");
  QTest::newRow("empty") << QList<int>{2, 3} << QList<int>{2, 3} << QByteArray();
  QTest::newRow("past a line's end") << QList<int>{0, 8} << QList<int>{0, 40} << QByteArray("ij");
}

void TestTerminalGrid::selectedText() {
  QFETCH(QList<int>, anchor);
  QFETCH(QList<int>, caret);
  QFETCH(QByteArray, expected);
  TerminalLines lines(4);
  lines.Add("abcdefghij");
  lines.Add("");
  // The last escape ends at 7F because m is no hex digit; a letter from a to f there would be read
  // as part of it.
  lines.Add("k\xA0\xAD\x7Fm");
  TerminalSelection selection;
  // The list has never emptied itself here, so index and line number are the same.
  selection.Select({std::uint64_t(anchor[0]), std::size_t(anchor[1])},
                   {std::uint64_t(caret[0]), std::size_t(caret[1])});
  QCOMPARE(selection.HasSelection(), anchor != caret);
  QCOMPARE(Bytes(selection.Text(lines)), expected);
}

void TestTerminalGrid::selectionStaysOnItsLines() {
  TerminalLines lines(10);
  lines.Add("first line");
  lines.Add("second");
  TerminalGrid grid;
  grid.Update(lines);
  TerminalSelection selection;
  selection.Select({0, 6}, {1, 3});
  for (int i = 0; i < 200; ++i) lines.Add("more");
  grid.Update(lines);
  // Prune sees only the grid, so the grid must be updated first for it to know which lines are
  // left.
  selection.Prune(grid);
  QVERIFY(selection.HasSelection());
  QCOMPARE(Bytes(selection.Text(lines)), QByteArray("line\nsec"));
  const auto [from, to] = selection.ColumnsOf(1, 6);
  QCOMPARE(from, std::size_t(0));
  QCOMPARE(to, std::size_t(3));

  // Once its lines are deleted, so is the selection.
  for (int i = 0; i < 100; ++i) lines.Add("more");
  // The list held 202 display lines; the 98th new one makes 300 and empties it, and the last two
  // remain.
  QVERIFY(lines.Count() < 100);
  // Even before Prune the text is empty, as the selected line numbers are no longer in the list.
  QCOMPARE(Bytes(selection.Text(lines)), QByteArray());
  grid.Update(lines);
  selection.Prune(grid);
  QVERIFY(!selection.HasSelection());
  QCOMPARE(selection.Caret(), grid.End());
}

void TestTerminalGrid::motions_data() {
  using M = TerminalSelection::Motion;
  QTest::addColumn<QList<int>>("from");  // line, column
  QTest::addColumn<int>("motion");
  QTest::addColumn<QList<int>>("to");
  // Width 10; lines of 25, 0 and 4 characters: rows 0-2, 3, 4. Pages of 2 rows.
  QTest::newRow("left at a line's start") << QList<int>{2, 0} << int(M::Left) << QList<int>{1, 0};
  QTest::newRow("left at the very start") << QList<int>{0, 0} << int(M::Left) << QList<int>{0, 0};
  QTest::newRow("right at a line's end") << QList<int>{0, 25} << int(M::Right) << QList<int>{1, 0};
  QTest::newRow("right at the very end") << QList<int>{2, 4} << int(M::Right) << QList<int>{2, 4};
  QTest::newRow("down a wrapped line") << QList<int>{0, 3} << int(M::Down) << QList<int>{0, 13};
  // Column 8 of row 1 is kept as far as row 2 allows: that row has 5 characters, so the caret
  // stops at 20 + 5.
  QTest::newRow("down onto a short row") << QList<int>{0, 18} << int(M::Down) << QList<int>{0, 25};
  QTest::newRow("up from a line below") << QList<int>{2, 2} << int(M::Up) << QList<int>{1, 0};
  QTest::newRow("row start") << QList<int>{0, 14} << int(M::RowStart) << QList<int>{0, 10};
  QTest::newRow("row end") << QList<int>{0, 14} << int(M::RowEnd) << QList<int>{0, 20};
  QTest::newRow("page down") << QList<int>{0, 4} << int(M::PageDown) << QList<int>{0, 24};
  // Two rows below row 3 there is none, so the caret stops on the last row and keeps its column 0,
  // where PlaceAt for a row below the last would give the end of the text.
  QTest::newRow("page down at the end") << QList<int>{1, 0} << int(M::PageDown) << QList<int>{2, 0};
  QTest::newRow("page up near the top") << QList<int>{0, 14} << int(M::PageUp) << QList<int>{0, 4};
  QTest::newRow("start") << QList<int>{2, 3} << int(M::Start) << QList<int>{0, 0};
  QTest::newRow("end") << QList<int>{0, 3} << int(M::End) << QList<int>{2, 4};
}

void TestTerminalGrid::motions() {
  QFETCH(QList<int>, from);
  QFETCH(int, motion);
  QFETCH(QList<int>, to);
  TerminalLines lines = LinesOf(10, {25, 0, 4});
  TerminalGrid grid;
  grid.Update(lines);
  const TerminalPlace start{std::uint64_t(from[0]), std::size_t(from[1])};
  const TerminalPlace end{std::uint64_t(to[0]), std::size_t(to[1])};

  TerminalSelection moved;
  moved.MoveTo(start, false);
  // The 2 is the number of rows in a page, and false moves the anchor along with the caret.
  moved.Move(TerminalSelection::Motion(motion), grid, 2, false);
  QCOMPARE(moved.Caret(), end);
  QVERIFY(!moved.HasSelection());

  // With Shift the anchor stays where the caret was.
  TerminalSelection extended;
  extended.MoveTo(start, false);
  extended.Move(TerminalSelection::Motion(motion), grid, 2, true);
  QCOMPARE(extended.Caret(), end);
  QCOMPARE(extended.Anchor(), start);
}

void TestTerminalGrid::word_data() {
  QTest::addColumn<int>("column");
  QTest::addColumn<QByteArray>("expected");
  QTest::newRow("inside") << 9 << QByteArray("Odebrane");
  QTest::newRow("first character") << 4 << QByteArray("Odebrane");
  QTest::newRow("after the last") << 12 << QByteArray("Odebrane");
  QTest::newRow("on a space") << 2 << QByteArray();
  // Column 30 is past the 22 characters, so the word that ends the line is taken; colons belong to
  // a word.
  QTest::newRow("line end") << 30 << QByteArray("10:00:00");
}

void TestTerminalGrid::word() {
  QFETCH(int, column);
  QFETCH(QByteArray, expected);
  TerminalLines lines;
  lines.Add("    Odebrane  10:00:00");
  TerminalSelection selection;
  selection.SelectWord({0, std::size_t(column)}, lines);
  QCOMPARE(Bytes(selection.Text(lines)), expected);
}

// Nothing here needs an application object or an event loop. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestTerminalGrid)
#include "tst_terminal_grid.moc"
