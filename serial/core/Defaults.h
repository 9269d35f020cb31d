// What each setting of the component holds until it is set or loaded: the one table of
// defaults. The settings, their units and ranges are described in SerialPort.h.
#pragma once

#include <cstdint>

#include "serial/core/LineCodes.h"

namespace serial::defaults {

inline constexpr char kCommPort[] = "COM2";
inline constexpr uint32_t kBaudRate = 9600;
inline constexpr uint8_t kDataBits = 8;
inline constexpr StopBits kStopBits = StopBits::kOne;
inline constexpr Parity kParityType = Parity::kNone;
inline constexpr Flow kFlowControl = Flow::kNone;
inline constexpr bool kParityErrorReplacement = false;
inline constexpr char kParityErrorChar = 0;
inline constexpr bool kStripNullChars = false;
inline constexpr char kEventChar = 0;
inline constexpr char kXonChar = 0x11;   // DC1
inline constexpr char kXoffChar = 0x13;  // DC3
inline constexpr uint8_t kXonLimDiv = 33;
inline constexpr uint8_t kXoffLimDiv = 33;
inline constexpr uint16_t kRxQueueSize = 4096;
inline constexpr uint16_t kTxQueueSize = 4096;
inline constexpr uint16_t kClusterSize = 3072;
inline constexpr uint32_t kRtoCharDelayTime = 1100;  // the XTOAuto value for 9600 bit/s
inline constexpr uint16_t kRtoExtraDelayTime = 250;
inline constexpr uint32_t kWtoCharDelayTime = 1100;
inline constexpr uint16_t kWtoExtraDelayTime = 250;
inline constexpr bool kXtoAuto = true;
inline constexpr bool kRtsState = true;
inline constexpr bool kDtrState = true;
inline constexpr bool kBreakState = false;
inline constexpr uint8_t kErrorNoise = 2;
inline constexpr bool kActive = false;

}  // namespace serial::defaults
