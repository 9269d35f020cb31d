#include "serial/core/win32/Win32Dcb.h"

#include <algorithm>

#include "serial/core/LineCodes.h"

namespace serial::win32 {

namespace {

WORD Limit(uint32_t bytes) {
  // XONLimDiv and XOFFLimDiv are loaded uncapped; a limit past 16 bits would wrap to a small one.
  return WORD(std::min<uint32_t>(bytes, 0xFFFF));
}

}  // namespace

void FillDcb(DCB& dcb, const LineSettings& s, bool dtr, bool rts) {
  const Flow flow = s.flowControl;
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = s.baudRate;
  dcb.fBinary = 1;
  dcb.fParity = s.parityType != Parity::kNone;
  dcb.fOutxCtsFlow = flow.Any(Flow::kOutxCts);
  dcb.fOutxDsrFlow = flow.Any(Flow::kOutxDsr);
  // Unless the code makes DTR or RTS a handshake line, it stays where the link has put it.
  dcb.fDtrControl = flow.Any(Flow::kDtrControl) ? uint32_t((flow & Flow::kDtrControl).Bits()) >> 4
                                                : (dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE);
  dcb.fDsrSensitivity = 0;
  dcb.fTXContinueOnXoff = flow.Any(Flow::kTxContinueOnXoff);
  dcb.fOutX = flow.Any(Flow::kOutX);
  dcb.fInX = flow.Any(Flow::kInX);
  dcb.fErrorChar = s.parityErrorReplacement;
  dcb.fNull = s.stripNullChars;
  dcb.fRtsControl = flow.Any(Flow::kRtsControl) ? uint32_t((flow & Flow::kRtsControl).Bits()) >> 12
                                                : (rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
  dcb.fAbortOnError = 0;
  dcb.XonLim = Limit(s.xonLimit);
  dcb.XoffLim = Limit(s.xoffLimit);
  dcb.ByteSize = s.dataBits;
  dcb.Parity = BYTE(s.parityType);  // NOPARITY .. SPACEPARITY are 0 .. 4 in the same order
  dcb.StopBits = BYTE(s.stopBits);  // ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS are 0, 1, 2
  dcb.XonChar = s.xonChar;
  dcb.XoffChar = s.xoffChar;
  dcb.ErrorChar = s.parityErrorChar;
  dcb.EvtChar = s.eventChar;
}

LineReport ReportFromDcb(const DCB& dcb) {
  LineReport r;
  r.baudRate = dcb.BaudRate;
  r.dataBits = dcb.ByteSize;
  r.parityType = Parity(dcb.Parity);
  r.stopBits = StopBits(dcb.StopBits);
  return r;
}

}  // namespace serial::win32
