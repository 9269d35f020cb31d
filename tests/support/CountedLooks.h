// The system's devices, with the looks of a port's watch counted: waiting for looks tells that
// the watch had its chances, where waiting a while would only guess.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "serial/core/Device.h"

namespace support {

class CountedLooks : public serial::DeviceFactory {
 public:
  using serial::DeviceFactory::Open;
  std::unique_ptr<serial::Device> Open(const std::string& name, serial::OpenFailure& why) override {
    return system_->Open(name, why);
  }
  bool Present(const std::string& name) override { return system_->Present(name); }
  serial::DeviceId Identify(const std::string& name) override {
    ++looks;
    return system_->Identify(name);
  }
  std::string FindMoved(const serial::DeviceId& id) override { return system_->FindMoved(id); }
  int64_t NodeTimeNs() override { return system_->NodeTimeNs(); }
  // Not a look: the opening's own check is the system's.
  std::unique_ptr<serial::Device> OpenChecked(const std::string& name, const Accept& accept,
                                              serial::OpenFailure& why,
                                              serial::DeviceId& found) override {
    return system_->OpenChecked(name, accept, why, found);
  }

  std::atomic<int> looks{0};

 private:
  std::unique_ptr<serial::DeviceFactory> system_ = serial::MakeSystemDeviceFactory();
};

}  // namespace support
