/*
 * Works out what a device path leads to from stat results, sysfs and /proc. ReadDeviceId drives
 * most of it: it stamps the link and the node, asks TtyDriver for the kind of a character device,
 * then looks for a session on a pty or climbs sysfs from a serial line to its USB adapter.
 * FindUsbPort goes the other way, from a known adapter to its present name, through the same
 * ReadUsbPort. Nothing is kept between calls, so each answer holds only for the moment it was
 * read.
 */
#include "serial/core/linux/Identity.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace serial {

namespace fs = std::filesystem;

namespace {

// A sysfs attribute's first line; empty when missing.
std::string Attribute(const fs::path& dir, const char* name) {
  std::ifstream in(dir / name);
  std::string line;
  std::getline(in, line);
  return line;
}

bool HasFile(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// The change time becomes one count of nanoseconds: 5 s and 20 ns give 5000000020. It moves on a
// change of owner or mode too, not only when the node is made anew.
NodeStamp Stamp(const struct stat& st) {
  return {uint64_t(st.st_dev), uint64_t(st.st_ino),
          int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

}  // namespace

bool IsControllingTerminal(uint64_t rdev, const std::string& procRoot) {
  // tty_nr in /proc/PID/stat is the device number in the kernel's own encoding.
  const unsigned maj = major(dev_t(rdev)), min = minor(dev_t(rdev));
  // The minor's low 8 bits stay at the bottom, the major starts at bit 8 and the rest of the minor
  // at bit 20: 4:300 gives 44 + 1024 + 1048576 = 1049644.
  const long long wanted = (min & 0xffu) | (maj << 8) | ((min & ~0xffu) << 12);
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(procRoot, ec)) {
    const std::string pid = e.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // After the command's name, which may hold anything: state, ppid, pgrp, session, tty_nr.
    const size_t end = stat.rfind(')');
    // A process that ended since the listing leaves the line empty, so it is passed over here.
    if (end == std::string::npos) continue;
    std::istringstream fields(stat.substr(end + 1));
    std::string state;
    long long ppid = 0, pgrp = 0, session = 0, tty = 0;
    if ((fields >> state >> ppid >> pgrp >> session >> tty) && tty == wanted) return true;
  }
  return false;
}

std::string UserName(uint32_t uid) {
  std::vector<char> buf(16384);
  passwd pw{}, *found = nullptr;
  // An unknown uid also returns 0, with found left null, so both are tested.
  if (getpwuid_r(uid_t(uid), &pw, buf.data(), buf.size(), &found) == 0 && found) return pw.pw_name;
  return std::to_string(uid);
}

std::string TtyName(const std::string& sysRoot, unsigned major, unsigned minor) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(
      fs::path(sysRoot) / "dev/char" / (std::to_string(major) + ":" + std::to_string(minor)), ec);
  return ec ? std::string() : target.filename().string();
}

bool ReadUsbPort(const std::string& sysRoot, const std::string& ttyName, UsbPort& out) {
  if (ttyName.empty() || ttyName.find('/') != std::string::npos) return false;
  std::error_code ec;
  // Resolved to the real device folder, because climbing by parent_path from the class link would
  // never meet the USB device. The root is resolved too, so that the two can be compared.
  const fs::path device = fs::canonical(fs::path(sysRoot) / "class/tty" / ttyName / "device", ec);
  if (ec) return false;
  const fs::path root = fs::canonical(sysRoot, ec);
  if (ec) return false;
  UsbPort u;
  u.portNumber = Attribute(device, "port_number");
  // Up from the tty's device: the interface, then the USB device itself.
  for (fs::path dir = device; dir != root && dir.has_relative_path(); dir = dir.parent_path()) {
    // The nearest interface wins; folders further up do not replace it.
    if (u.interfaceNumber.empty() && HasFile(dir / "bInterfaceNumber"))
      u.interfaceNumber = Attribute(dir, "bInterfaceNumber");
    // Stops at the first USB device met, so a hub above it is never taken for the adapter. Bus 1
    // with devpath 4.2 gives the hub path 1-4.2. out is written only here, on success.
    if (HasFile(dir / "idVendor")) {
      u.vendor = Attribute(dir, "idVendor");
      u.product = Attribute(dir, "idProduct");
      u.serial = Attribute(dir, "serial");
      u.hubPath = Attribute(dir, "busnum") + "-" + Attribute(dir, "devpath");
      out = u;
      return true;
    }
  }
  return false;
}

std::string FindUsbPort(const std::string& sysRoot, const std::string& devRoot,
                        const UsbPort& usb) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(sysRoot) / "class/tty", ec)) {
    UsbPort found;
    const std::string name = e.path().filename().string();
    if (ReadUsbPort(sysRoot, name, found) && SameUsbPort(usb, found)) return devRoot + "/" + name;
  }
  return {};
}

DeviceId ReadDeviceId(const std::string& path, const std::string& sysRoot) {
  DeviceId id;
  struct stat named {
  }, st{};
  // lstat sees the link itself and stat what it leads to; a dangling link fails the second and
  // returns the untouched id.
  if (path.empty() || lstat(path.c_str(), &named) != 0 || stat(path.c_str(), &st) != 0) return id;
  if (S_ISLNK(named.st_mode)) {
    id.link = true;
    id.linkStamp = Stamp(named);
    id.linkOwner = named.st_uid;
    id.linkOwnerName = UserName(named.st_uid);
  }
  std::error_code ec;
  const fs::path target = fs::canonical(path, ec);
  id.path = ec ? path : target.string();
  id.node = Stamp(st);
  id.kind = DeviceId::Kind::kOther;
  if (!S_ISCHR(st.st_mode)) return id;
  id.number = uint64_t(st.st_rdev);
  const unsigned maj = major(st.st_rdev), min = minor(st.st_rdev);
  switch (TtyDriver(maj, min)) {
    case TtyDriverKind::kNone:
      break;
    case TtyDriverKind::kPtySlave:
      id.kind = DeviceId::Kind::kPty;
      id.sessionTerminal = IsControllingTerminal(id.number);
      break;
    case TtyDriverKind::kSerial:
      // A number without a sysfs name gives an empty name, which ReadUsbPort turns down, so the
      // port counts as a plain line.
      id.kind = ReadUsbPort(sysRoot, TtyName(sysRoot, maj, min), id.usb) ? DeviceId::Kind::kUsb
                                                                         : DeviceId::Kind::kLine;
      break;
  }
  return id;
}

}  // namespace serial
