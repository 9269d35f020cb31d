// The saved settings: the 27 values, their names, order and text encodings.
// Pure code: the store only moves texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serial/core/Defaults.h"
#include "serial/core/SettingsStore.h"

namespace serial {

// Every saved property, starting from its default (Defaults.h).
struct PortSettings {
  std::string commPort = defaults::kCommPort;
  uint32_t baudRate = defaults::kBaudRate;
  Parity parityType = defaults::kParityType;
  char parityErrorChar = defaults::kParityErrorChar;
  bool parityErrorReplacement = defaults::kParityErrorReplacement;
  StopBits stopBits = defaults::kStopBits;
  uint8_t dataBits = defaults::kDataBits;
  char xonChar = defaults::kXonChar;
  char xoffChar = defaults::kXoffChar;
  uint8_t xonLimDiv = defaults::kXonLimDiv;
  uint8_t xoffLimDiv = defaults::kXoffLimDiv;
  Flow flowControl = defaults::kFlowControl;
  bool stripNullChars = defaults::kStripNullChars;
  char eventChar = defaults::kEventChar;
  uint32_t rtoCharDelayTime = defaults::kRtoCharDelayTime;
  uint16_t rtoExtraDelayTime = defaults::kRtoExtraDelayTime;
  uint16_t clusterSize = defaults::kClusterSize;
  uint16_t rxQueueSize = defaults::kRxQueueSize;
  uint16_t txQueueSize = defaults::kTxQueueSize;
  uint32_t wtoCharDelayTime = defaults::kWtoCharDelayTime;
  uint16_t wtoExtraDelayTime = defaults::kWtoExtraDelayTime;
  bool xtoAuto = defaults::kXtoAuto;
  bool rtsState = defaults::kRtsState;
  bool dtrState = defaults::kDtrState;
  bool breakState = defaults::kBreakState;
  uint8_t errorNoise = defaults::kErrorNoise;
  bool active = defaults::kActive;

  bool operator==(const PortSettings&) const = default;
};

// The value names in the order they are written.
const std::vector<std::string>& SettingNames();

NamedTexts EncodeSettings(const PortSettings& s);

// Texts in the order of SettingNames(); a value missing, unreadable, not an integer or out of
// its property's range takes its default, and the others are still read.
PortSettings DecodeSettings(const std::vector<StoredValue>& values);

}  // namespace serial
