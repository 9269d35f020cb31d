// Millisecond tick count modulo 2^32; tests replace it with a clock they move themselves.
#pragma once

#include <chrono>
#include <cstdint>

namespace serial {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t NowMs() = 0;
};

class SteadyClock : public Clock {
 public:
  uint32_t NowMs() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
  }
};

}  // namespace serial
