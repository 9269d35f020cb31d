// A frame as the reader takes it, for address 00, made for the face and log tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/FrameReader.h"

inline protocol::ReadFrame Taken(const std::string& data, std::optional<uint8_t> dots = 0,
                                 std::optional<uint8_t> attribute = 0) {
  protocol::ReadFrame f;
  f.address = 0;
  f.dots = dots;
  f.attribute = attribute;
  f.data = data;
  return f;
}
