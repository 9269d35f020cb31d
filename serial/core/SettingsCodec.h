// The saved settings: the 27 values, their names, order, text encodings and defaults.
// Pure code: the store only moves texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serial/core/SettingsStore.h"

namespace serial {

// Every saved property with the default it takes when nothing is stored.
struct PortSettings {
  std::string commPort = "COM2";
  uint32_t baudRate = 9600;
  uint8_t parityType = 0;
  char parityErrorChar = 0;
  bool parityErrorReplacement = false;
  uint8_t stopBits = 0;
  uint8_t dataBits = 8;
  char xonChar = 0x11;
  char xoffChar = 0x13;
  uint8_t xonLimDiv = 33;
  uint8_t xoffLimDiv = 33;
  int32_t flowControl = 0;
  bool stripNullChars = false;
  char eventChar = 0;
  uint32_t rtoCharDelayTime = 1100;
  uint16_t rtoExtraDelayTime = 250;
  uint16_t clusterSize = 3072;
  uint16_t rxQueueSize = 4096;
  uint16_t txQueueSize = 4096;
  uint32_t wtoCharDelayTime = 1100;
  uint16_t wtoExtraDelayTime = 250;
  bool xtoAuto = true;
  bool rtsState = true;
  bool dtrState = true;
  bool breakState = false;
  uint8_t errorNoise = 2;
  bool active = false;

  bool operator==(const PortSettings&) const = default;
};

// The value names in the order they are written.
const std::vector<std::string>& SettingNames();

NamedTexts EncodeSettings(const PortSettings& s);

// Texts in the order of SettingNames(); a value missing, unreadable, not an integer or out of
// its property's range takes its default, and the others are still read.
PortSettings DecodeSettings(const std::vector<StoredValue>& values);

}  // namespace serial
