// The DCB the Win32 back end asks for, read back through the header's own bit fields.
#include <gtest/gtest.h>

#include <cstring>

#include "serial/core/SerialPort.h"
#include "serial/core/win32/Win32Dcb.h"

namespace {

// The flag word: the DWORD after BaudRate, fBinary its bit 0.
uint32_t FlagWord(const DCB& d) {
  uint32_t w;
  std::memcpy(&w, reinterpret_cast<const char*>(&d) + offsetof(DCB, BaudRate) + sizeof(DWORD),
              sizeof w);
  return w;
}

struct FlowCase {
  serial::Flow code;
  bool dtr, rts;
  uint32_t word;  // the whole flag word with parity off and no replacement or stripping
};

class DcbFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(DcbFlow, CodeBitsGoIntoTheFlagWord) {
  const FlowCase& c = GetParam();
  serial::LineSettings s;
  s.flowControl = c.code;
  DCB d{};
  std::memset(&d, 0xFF, sizeof d);  // nothing the link sets may be left from before
  serial::win32::FillDcb(d, s, c.dtr, c.rts);
  EXPECT_EQ(FlagWord(d) & 0x7FFF, c.word) << std::hex << FlagWord(d);
  EXPECT_EQ(d.DCBlength, sizeof(DCB));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, DcbFlow,
    ::testing::Values(
        // No handshake: DTR and RTS follow the link's states (enable 1, disable 0).
        FlowCase{serial::Flow::kNone, true, true, 0x0001 | 0x0010 | 0x1000},
        FlowCase{serial::Flow::kNone, false, false, 0x0001},
        FlowCase{serial::Flow::kXonXoff, true, false, 0x0001 | 0x0010 | 0x0380},
        // A handshake line is the code's, whatever the link's state of it.
        FlowCase{serial::Flow::kRtsCts, true, false, 0x0001 | 0x0010 | 0x2004},
        FlowCase{serial::Flow::kRtsCts, false, true, 0x0001 | 0x2004},
        FlowCase{serial::Flow::kDsrDtr, false, true, 0x0001 | 0x1000 | 0x0028},
        // A stored code outside the four named ones goes in bit for bit.
        FlowCase{serial::Flow(0x2084), true, false, 0x0001 | 0x0010 | 0x2084}));

TEST(Dcb, LineSettingsGoIntoTheirFields) {
  serial::LineSettings s;
  s.baudRate = 115200;
  s.dataBits = 7;
  s.stopBits = serial::StopBits::kTwo;
  s.parityType = serial::Parity::kMark;
  s.parityErrorReplacement = true;
  s.parityErrorChar = '#';
  s.stripNullChars = true;
  s.eventChar = '\n';
  s.xonChar = 'Q';
  s.xoffChar = 'S';
  s.xonLimit = 4096 * 150 / 100;
  s.xoffLimit = 65535 * 255 / 100;  // loaded uncapped: past what the DCB holds
  DCB d{};
  serial::win32::FillDcb(d, s, true, true);
  EXPECT_EQ(d.BaudRate, 115200u);
  EXPECT_EQ(d.ByteSize, 7);
  EXPECT_EQ(d.StopBits, TWOSTOPBITS);
  EXPECT_EQ(d.Parity, MARKPARITY);
  EXPECT_EQ(d.fParity, 1u);
  EXPECT_EQ(d.fBinary, 1u);
  EXPECT_EQ(d.fErrorChar, 1u);
  EXPECT_EQ(d.ErrorChar, '#');
  EXPECT_EQ(d.fNull, 1u);
  EXPECT_EQ(d.EvtChar, '\n');
  EXPECT_EQ(d.XonChar, 'Q');
  EXPECT_EQ(d.XoffChar, 'S');
  EXPECT_EQ(d.XonLim, 6144);
  EXPECT_EQ(d.XoffLim, 0xFFFF);
  EXPECT_EQ(d.fAbortOnError, 0u);
  EXPECT_EQ(d.fDsrSensitivity, 0u);
}

}  // namespace

namespace {

// The report read back from a DCB gives the fields that FillDcb set, as the driver left them.
class DcbReport : public ::testing::TestWithParam<serial::LineSettings> {};

TEST_P(DcbReport, ReadsBackWhatTheDriverHolds) {
  const serial::LineSettings& s = GetParam();
  DCB d{};
  serial::win32::FillDcb(d, s, true, true);
  const serial::LineReport r = serial::win32::ReportFromDcb(d);
  EXPECT_EQ(r.baudRate, s.baudRate);
  EXPECT_EQ(r.dataBits, s.dataBits);
  EXPECT_EQ(r.parityType, s.parityType);
  EXPECT_EQ(r.stopBits, s.stopBits);
  EXPECT_FALSE(r.noFraming);
}

serial::LineSettings Frame(uint32_t baud, uint8_t bits, serial::Parity p, serial::StopBits stop) {
  serial::LineSettings s;
  s.baudRate = baud;
  s.dataBits = bits;
  s.parityType = p;
  s.stopBits = stop;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DcbReport,
    ::testing::Values(Frame(9600, 8, serial::Parity::kNone, serial::StopBits::kOne),
                      Frame(256000, 5, serial::Parity::kOdd, serial::StopBits::kOneAndHalf),
                      Frame(1200, 7, serial::Parity::kEven, serial::StopBits::kTwo),
                      Frame(115200, 6, serial::Parity::kMark, serial::StopBits::kOne),
                      Frame(300, 4, serial::Parity::kSpace, serial::StopBits::kTwo)));

}  // namespace
