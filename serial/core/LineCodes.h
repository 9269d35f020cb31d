// The codes that the parity, stop-bit and flow-control settings hold, named once for the
// component, its back ends and its users.
#pragma once

#include <cstdint>

// ParityType.
enum : uint8_t {
  kParityNone = 0,
  kParityOdd = 1,
  kParityEven = 2,
  kParityMark = 3,
  kParitySpace = 4,
};

// StopBits.
enum : uint8_t {
  kStopBitsOne = 0,
  kStopBitsOneAndHalf = 1,
  kStopBitsTwo = 2,
};

// FlowControl is a set of bits of the Windows DCB flag word (fBinary is bit 0). DTR and RTS
// control are two-bit fields: a handshake when the field holds 2.
enum : int32_t {
  kFlowOutxCts = 0x0004,
  kFlowOutxDsr = 0x0008,
  kFlowDtrControl = 0x0030,
  kFlowDtrHandshake = 0x0020,
  kFlowTxContinueOnXoff = 0x0080,
  kFlowOutX = 0x0100,
  kFlowInX = 0x0200,
  kFlowRtsControl = 0x3000,
  kFlowRtsHandshake = 0x2000,
};

// The four kinds of flow control the settings dialog offers.
enum : int32_t {
  kFlowNone = 0,
  kFlowXonXoff = kFlowOutX | kFlowInX | kFlowTxContinueOnXoff,
  kFlowRtsCts = kFlowRtsHandshake | kFlowOutxCts,
  kFlowDsrDtr = kFlowDtrHandshake | kFlowOutxDsr,
};
