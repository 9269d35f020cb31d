// Linux's raw modem values: TIOCMGET bits and TIOCGICOUNT counters.
#include <gtest/gtest.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

#include "serial/core/linux/ModemBits.h"

namespace {

using Levels = std::array<bool, serial::kModemLineCount>;

struct TiocmCase {
  int bits;
  Levels lines;  // CTS, DSR, DCD, RI
};
class Tiocm : public ::testing::TestWithParam<TiocmCase> {};
TEST_P(Tiocm, BitsGiveTheirLines) {
  EXPECT_EQ(serial::LinesFromTiocm(GetParam().bits), GetParam().lines);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Tiocm,
    ::testing::Values(
        TiocmCase{0, {0, 0, 0, 0}}, TiocmCase{TIOCM_CTS, {1, 0, 0, 0}},
        TiocmCase{TIOCM_DSR, {0, 1, 0, 0}}, TiocmCase{TIOCM_CD, {0, 0, 1, 0}},
        TiocmCase{TIOCM_RI, {0, 0, 0, 1}},
        // The control lines and the others are not status lines.
        TiocmCase{TIOCM_DTR | TIOCM_RTS | TIOCM_LE | TIOCM_ST | TIOCM_SR, {0, 0, 0, 0}},
        TiocmCase{TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RI | TIOCM_DTR, {1, 1, 1, 1}}));

TEST(Icount, CountersInLineOrder) {
  serial_icounter_struct k{};
  k.cts = 1;
  k.dsr = 2;
  k.dcd = 3;
  k.rng = 4;
  k.rx = 99;
  k.frame = 98;
  EXPECT_EQ(serial::CountsFromIcount(k), (serial::ModemCounts{1, 2, 3, 4}));
  // The kernel's int counters wrap; they are read as unsigned.
  k.cts = -1;
  EXPECT_EQ(serial::CountsFromIcount(k)[0], 0xFFFFFFFFu);
}

}  // namespace
