#include "serial/core/linux/Termios2.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "serial/core/LineCodes.h"

namespace serial::tty {

namespace {

// Raw binary: no input or output processing, echo or signals; errors marked in the stream, so
// a bad byte is never silently a 0. Speed, size, parity and flow are the request's business.
void MakeRaw(struct termios2& t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                 IUCLC | IMAXBEL | IUTF8);
  t.c_iflag |= PARMRK;
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ECHOCTL | ECHOKE | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD | CLOCAL;
  // One byte satisfies a read, so a non-blocking read with nothing waiting says EAGAIN and a
  // read of 0 means the line hung up.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

}  // namespace

bool ApplyTermios2(int fd, const LineSettings& s) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;

  MakeRaw(t);
  t.c_iflag &= ~INPCK;
  if (s.parityType != Parity::kNone) t.c_iflag |= INPCK;
  if (s.flowControl.Any(Flow::kOutX)) t.c_iflag |= IXON;
  if (s.flowControl.Any(Flow::kInX)) t.c_iflag |= IXOFF;

  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER;
  switch (s.dataBits) {
    case 5:
      t.c_cflag |= CS5;
      break;
    case 6:
      t.c_cflag |= CS6;
      break;
    case 7:
      t.c_cflag |= CS7;
      break;
    default:
      t.c_cflag |= CS8;
      break;
  }
  switch (s.parityType) {
    case Parity::kOdd:
      t.c_cflag |= PARENB | PARODD;
      break;
    case Parity::kEven:
      t.c_cflag |= PARENB;
      break;
    case Parity::kMark:
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case Parity::kSpace:
      t.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (s.stopBits == StopBits::kTwo) t.c_cflag |= CSTOPB;
  if (s.flowControl.Any(Flow::kOutxCts) || s.flowControl.RtsHandshake()) t.c_cflag |= CRTSCTS;
  t.c_ispeed = t.c_ospeed = s.baudRate;

  t.c_cc[VSTART] = static_cast<cc_t>(s.xonChar);
  t.c_cc[VSTOP] = static_cast<cc_t>(s.xoffChar);

  return ioctl(fd, TCSETS2, &t) == 0;
}

bool ReadTermios2(int fd, LineReport& out) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  out.baudRate = t.c_ospeed;
  switch (t.c_cflag & CSIZE) {
    case CS5:
      out.dataBits = 5;
      break;
    case CS6:
      out.dataBits = 6;
      break;
    case CS7:
      out.dataBits = 7;
      break;
    default:
      out.dataBits = 8;
      break;
  }
  if (!(t.c_cflag & PARENB))
    out.parityType = Parity::kNone;
  else if (t.c_cflag & CMSPAR)
    out.parityType = t.c_cflag & PARODD ? Parity::kMark : Parity::kSpace;
  else
    out.parityType = t.c_cflag & PARODD ? Parity::kOdd : Parity::kEven;
  out.stopBits = t.c_cflag & CSTOPB ? StopBits::kTwo : StopBits::kOne;
  return true;
}

bool SetRawMode(int fd) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  MakeRaw(t);
  return ioctl(fd, TCSETS2, &t) == 0;
}

bool FlushQueues(int fd) {
  return ioctl(fd, TCFLSH, TCIOFLUSH) == 0;
}

}  // namespace serial::tty
