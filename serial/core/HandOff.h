// Runs functions on the GUI thread. The link does its own waiting for them, so that closing
// the port can give up the wait.
#pragma once

#include <functional>

namespace serial {

class HandOff {
 public:
  virtual ~HandOff() = default;
  // Called from the worker; fn runs later on the GUI thread, in its event processing.
  virtual void Post(std::function<void()> fn) = 0;
};

}  // namespace serial
