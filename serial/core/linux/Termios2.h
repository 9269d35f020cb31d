// The termios2 calls (any baud rate through BOTHER). <asm/termbits.h> cannot share a file with
// <termios.h>, so these live apart and take only plain values.
#pragma once

#include "serial/core/Device.h"

namespace serial::tty {

// Raw binary line as s describes it; s is already known to be one Linux can do.
bool ApplyTermios2(int fd, const LineSettings& s);
// What the driver reports the line carries now: rate, size, parity and stop bits.
bool ReadTermios2(int fd, LineReport& out);
// Raw binary line that ignores the modem-status lines (so a missing carrier neither blocks nor
// hangs up), keeping its speed, size, parity and flow: what every open starts from, so that a
// refused request never leaves a cooked line.
bool SetRawMode(int fd);
// Discards both queues.
bool FlushQueues(int fd);

}  // namespace serial::tty
