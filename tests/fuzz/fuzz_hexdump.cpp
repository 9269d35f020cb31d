// HexDump of arbitrary bytes, and those lines in the terminal's 300-line list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "monitor/HexDump.h"
#include "monitor/TerminalGrid.h"
#include "monitor/TerminalLines.h"
#include "monitor/TerminalSelection.h"

namespace {

class Collected : public LineList {
 public:
  void Add(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case never appears in a dump
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto copy = std::make_unique<char[]>(size);
  std::copy(data, data + size, copy.get());
  const std::string_view bytes(copy.get(), size);

  Collected dump;
  HexDump(bytes, dump);
  FUZZ_CHECK(dump.lines.size() == (size + 15) / 16);

  // Read the bytes back from the hex cells; the text column must show each byte or the box.
  std::string back;
  for (std::size_t l = 0; l < dump.lines.size(); ++l) {
    const std::string& line = dump.lines[l];
    FUZZ_CHECK(line.size() == 67);
    FUZZ_CHECK(line.compare(48, 3, " : ") == 0);
    const std::size_t inLine = l + 1 < dump.lines.size() ? 16 : size - 16 * l;
    for (std::size_t k = 0; k < 16; ++k) {
      const char* cell = line.data() + 3 * k;
      const char shown = line[51 + k];
      if (k < inLine) {
        FUZZ_CHECK(cell[0] == ' ');
        const int hi = HexValue(cell[1]), lo = HexValue(cell[2]);
        FUZZ_CHECK(hi >= 0 && lo >= 0);
        const auto b = static_cast<unsigned char>(hi * 16 + lo);
        back.push_back(static_cast<char>(b));
        FUZZ_CHECK(shown == ((b < 32 || b == 127) ? char(127) : static_cast<char>(b)));
      } else {
        FUZZ_CHECK(cell[0] == ' ' && cell[1] == ' ' && cell[2] == ' ');
        FUZZ_CHECK(shown == ' ');
      }
    }
  }
  FUZZ_CHECK(back == bytes);

  // However much is dumped, the list never shows 300 display lines, at any width.
  const int width = size > 0 ? 1 + data[0] % 100 : TerminalLines::kDesignedWidthInChars;
  TerminalLines terminal(width);
  for (int round = 0; round < 8; ++round) {
    HexDump(bytes, terminal);
    FUZZ_CHECK(terminal.DisplayLines() < TerminalLines::kDisplayLimit);
    std::size_t shown = 0;
    for (std::size_t i = 0; i < terminal.Count(); ++i) {
      FUZZ_CHECK(terminal.Line(i).size() == 67);
      shown += TerminalLines::DisplayLinesOf(67, width);
    }
    FUZZ_CHECK(shown == terminal.DisplayLines());
  }

  // The view's grid wraps as the list counts, and selecting all gives the lines back.
  TerminalGrid grid;
  grid.Update(terminal);
  FUZZ_CHECK(grid.Rows() == terminal.DisplayLines());
  for (std::size_t row = 0; row < grid.Rows(); ++row) {
    const TerminalGrid::Row r = grid.RowAt(row);
    FUZZ_CHECK(r.from + r.length <= terminal.Line(r.index).size());
    std::size_t column = 0;
    FUZZ_CHECK(grid.RowOf(grid.PlaceAt(row, 0), column) == row && column == 0);
  }
  TerminalSelection all;
  all.SelectAll(grid);
  const std::string_view text = terminal.Text();
  FUZZ_CHECK(all.Text(terminal) == text.substr(0, text.empty() ? 0 : text.size() - 1));
  return 0;
}
