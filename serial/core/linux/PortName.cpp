/*
 * Maps port names to device paths and tells from /proc/tty/drivers whether a path is a serial line
 * or pty slave. IsPtyNumber maps the name first, so pts/3 and /dev/pts/3 both count, while
 * IsTerminalDevice needs a path already mapped.
 */
#include "serial/core/PortName.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "serial/core/linux/Identity.h"

namespace serial {

std::string PortDevicePath(const std::string& portName) {
  // COM numbers start at 1 and ttyS at 0, so COM3 becomes /dev/ttyS2. Nine digits at most keep the
  // number within a 32-bit long. COM0 falls through and becomes /dev/COM0.
  if (portName.size() > 3 && portName.compare(0, 3, "COM") == 0 &&
      portName.find_first_not_of("0123456789", 3) == std::string::npos &&
      portName.size() - 3 <= 9) {
    long n = std::strtol(portName.c_str() + 3, nullptr, 10);
    if (n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
  }
  if (!portName.empty() && portName[0] == '/') return portName;
  return "/dev/" + portName;
}

bool IsPtyNumber(const std::string& portName) {
  const std::string path = PortDevicePath(portName);
  constexpr std::string_view kPts = "/dev/pts/";
  return path.size() > kPts.size() && path.compare(0, kPts.size(), kPts) == 0 &&
         path.find_first_not_of("0123456789", kPts.size()) == std::string::npos;
}

// A line of /proc/tty/drivers: name, node, major, minor or minor range, type. Only serial lines
// and pty slaves count: the console, /dev/tty, /dev/ptmx and the virtual consoles are listed too.
TtyDriverKind TtyDriver(unsigned major, unsigned minor) {
  std::ifstream in("/proc/tty/drivers");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, node, minors, type;
    unsigned maj = 0;
    if (!(fields >> name >> node >> maj >> minors >> type) || maj != major) continue;
    if (type != "serial" && type != "pty:slave") continue;
    unsigned lo = 0, hi = 0;
    char dash = 0;
    std::istringstream range(minors);
    if (!(range >> lo)) continue;
    // A lone minor is a range of one: 5 gives 5 to 5, and 64-95 gives 64 to 95. A dash with no
    // number after it drops the line.
    hi = lo;
    if (range >> dash && dash == '-' && !(range >> hi)) continue;
    if (minor >= lo && minor <= hi)
      return type == "serial" ? TtyDriverKind::kSerial : TtyDriverKind::kPtySlave;
  }
  return TtyDriverKind::kNone;
}

bool IsTerminalDevice(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  return TtyDriver(major(st.st_rdev), minor(st.st_rdev)) != TtyDriverKind::kNone;
}

}  // namespace serial
