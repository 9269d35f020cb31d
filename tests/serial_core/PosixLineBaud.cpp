// termios2 cannot share a file with <termios.h>: the bit rate a tty is set to, by its path.
#include <asm/termbits.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "tests/support/linux/PtyPair.h"

namespace linepair {

uint32_t TtyOutputBaud(const std::string& path) {
  const int fd = support::OpenView(path);
  if (fd < 0) return 0;
  termios2 t{};
  int r = ioctl(fd, TCGETS2, &t);
  close(fd);
  return r == 0 ? t.c_ospeed : 0;
}

}  // namespace linepair
