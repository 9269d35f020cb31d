// The termios2 calls (any baud rate through BOTHER). <asm/termbits.h> cannot share a file with
// <termios.h>, so these live apart and take only plain values.
#pragma once

#include "serial/core/Device.h"

namespace serial::tty {

// Raw binary line as s describes it; s is already known to be one Linux can do.
bool ApplyTermios2(int fd, const LineSettings& s);
// Ignores the modem-status lines, so a missing carrier neither blocks nor hangs up.
bool SetLocalMode(int fd);
// Discards both queues.
bool FlushQueues(int fd);

}  // namespace serial::tty
