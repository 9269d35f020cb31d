#include "serial/core/win32/Win32Dcb.h"

#include <algorithm>

namespace serial::win32 {

namespace {

// The flow-control code is a set of DCB flag word bits (fBinary is bit 0).
constexpr uint32_t kOutxCtsFlow = 0x0004;
constexpr uint32_t kOutxDsrFlow = 0x0008;
constexpr uint32_t kDtrControl = 0x0030;
constexpr uint32_t kTxContinueOnXoff = 0x0080;
constexpr uint32_t kOutX = 0x0100;
constexpr uint32_t kInX = 0x0200;
constexpr uint32_t kRtsControl = 0x3000;

WORD Limit(uint32_t bytes) {
  // XONLimDiv and XOFFLimDiv are loaded uncapped; a limit past 16 bits would wrap to a small one.
  return WORD(std::min<uint32_t>(bytes, 0xFFFF));
}

}  // namespace

void FillDcb(DCB& dcb, const LineSettings& s, bool dtr, bool rts) {
  const uint32_t code = uint32_t(s.flowControl);
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = s.baudRate;
  dcb.fBinary = 1;
  dcb.fParity = s.parityType != 0;
  dcb.fOutxCtsFlow = (code & kOutxCtsFlow) != 0;
  dcb.fOutxDsrFlow = (code & kOutxDsrFlow) != 0;
  // Unless the code makes DTR or RTS a handshake line, it stays where the link has put it.
  dcb.fDtrControl = (code & kDtrControl) ? (code & kDtrControl) >> 4
                                         : (dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE);
  dcb.fDsrSensitivity = 0;
  dcb.fTXContinueOnXoff = (code & kTxContinueOnXoff) != 0;
  dcb.fOutX = (code & kOutX) != 0;
  dcb.fInX = (code & kInX) != 0;
  dcb.fErrorChar = s.parityErrorReplacement;
  dcb.fNull = s.stripNullChars;
  dcb.fRtsControl = (code & kRtsControl) ? (code & kRtsControl) >> 12
                                         : (rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
  dcb.fAbortOnError = 0;
  dcb.XonLim = Limit(s.xonLimit);
  dcb.XoffLim = Limit(s.xoffLimit);
  dcb.ByteSize = s.dataBits;
  dcb.Parity = s.parityType;  // NOPARITY .. SPACEPARITY are 0 .. 4 in the same order
  dcb.StopBits = s.stopBits;  // ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS are 0, 1, 2
  dcb.XonChar = s.xonChar;
  dcb.XoffChar = s.xoffChar;
  dcb.ErrorChar = s.parityErrorChar;
  dcb.EvtChar = s.eventChar;
}

}  // namespace serial::win32
