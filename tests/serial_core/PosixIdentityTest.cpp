// Reading what a name leads to: a small sysfs tree shaped like USB adapters' and a built-in
// port's, and real ptys behind plain and linked names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "serial/core/PortName.h"
#include "serial/core/linux/Identity.h"
#include "tests/support/linux/PtyPair.h"

namespace {

namespace fs = std::filesystem;
using serial::DeviceId;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/tovik_identity_XXXXXX";
    path_ = mkdtemp(tmpl) ? tmpl : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text << "\n";
}

// sysfs as Linux lays it out: the class entry and the device-number entry are links to the
// tty's own folder, whose device link leads to the usb-serial port, its interface and the USB
// device.
class FakeSysfs {
 public:
  explicit FakeSysfs(std::string root) : root_(std::move(root)) {
    fs::create_directories(root_ / "class/tty");
    fs::create_directories(root_ / "dev/char");
  }
  const fs::path& root() const { return root_; }

  struct Adapter {
    const char* usbDevice;  // 1-2, the socket
    const char* serial;     // empty: the adapter has none
    const char* iface;      // 1-2:1.0
    const char* interfaceNumber;
    const char* portNumber;  // empty: a cdc-acm port, the interface is its device
    const char* tty;
    unsigned major, minor;
  };
  void AddUsb(const Adapter& a) {
    const fs::path usb = root_ / "devices/pci0000:00/0000:00:14.0/usb1" / a.usbDevice;
    Write(usb / "idVendor", "0403");
    Write(usb / "idProduct", "6011");
    if (*a.serial) Write(usb / "serial", a.serial);
    Write(usb / "busnum", "1");
    Write(usb / "devpath", std::string(a.usbDevice).substr(2));
    Write(usb / a.iface / "bInterfaceNumber", a.interfaceNumber);
    fs::path port = usb / a.iface;
    if (*a.portNumber) {
      port /= a.tty;
      Write(port / "port_number", a.portNumber);
    }
    AddTty(port, a.tty, a.major, a.minor);
  }
  void AddBuiltIn(const char* tty, unsigned major, unsigned minor) {
    const fs::path device = root_ / "devices/platform/serial8250";
    Write(device / "driver_override", "(null)");
    AddTty(device, tty, major, minor);
  }

 private:
  void AddTty(const fs::path& device, const char* tty, unsigned major, unsigned minor) {
    const fs::path own = device / "tty" / tty;
    Write(own / "dev", std::to_string(major) + ":" + std::to_string(minor));
    fs::create_directory_symlink(fs::relative(device, own), own / "device");
    fs::create_directory_symlink(fs::relative(own, root_ / "class/tty"), root_ / "class/tty" / tty);
    fs::create_directory_symlink(
        fs::relative(own, root_ / "dev/char"),
        root_ / "dev/char" / (std::to_string(major) + ":" + std::to_string(minor)));
  }
  fs::path root_;
};

TEST(PosixIdentity, ReadsAnAdaptersPortUpToItsUsbDevice) {
  TempDir dir;
  FakeSysfs sys(dir.path());
  sys.AddUsb({"1-2", "FT4ABC", "1-2:1.1", "01", "1", "ttyUSB1", 188, 1});
  sys.AddUsb({"1-3.4", "", "1-3.4:1.0", "00", "", "ttyACM0", 166, 0});
  sys.AddBuiltIn("ttyS0", 4, 64);
  serial::UsbPort u;
  ASSERT_TRUE(serial::ReadUsbPort(dir.path(), "ttyUSB1", u));
  EXPECT_EQ(u, (serial::UsbPort{"0403", "6011", "FT4ABC", "01", "1", "1-2"}));
  ASSERT_TRUE(serial::ReadUsbPort(dir.path(), "ttyACM0", u));
  EXPECT_EQ(u, (serial::UsbPort{"0403", "6011", "", "00", "", "1-3.4"}));
  EXPECT_FALSE(serial::ReadUsbPort(dir.path(), "ttyS0", u));
  EXPECT_FALSE(serial::ReadUsbPort(dir.path(), "ttyUSB7", u));
  EXPECT_EQ(serial::TtyName(dir.path(), 188, 1), "ttyUSB1");
  EXPECT_EQ(serial::TtyName(dir.path(), 4, 64), "ttyS0");
  EXPECT_EQ(serial::TtyName(dir.path(), 4, 65), "");
}

// The adapter's port came back as ttyUSB2 while another adapter took ttyUSB0: the scan finds it
// by its identity, and each port of a four-port adapter by its own number.
TEST(PosixIdentity, FindsTheSameAdapterPortUnderANewName) {
  TempDir dir;
  FakeSysfs sys(dir.path());
  sys.AddUsb({"1-1", "OTHER1", "1-1:1.0", "00", "0", "ttyUSB0", 188, 0});
  sys.AddUsb({"1-2", "FT4ABC", "1-2:1.0", "00", "0", "ttyUSB1", 188, 1});
  sys.AddUsb({"1-2", "FT4ABC", "1-2:1.1", "01", "1", "ttyUSB2", 188, 2});
  sys.AddBuiltIn("ttyS0", 4, 64);
  serial::UsbPort wanted{"0403", "6011", "FT4ABC", "01", "1", "1-5"};
  EXPECT_EQ(serial::FindUsbPort(dir.path(), "/dev", wanted), "/dev/ttyUSB2");
  wanted.interfaceNumber = "00";
  wanted.portNumber = "0";
  EXPECT_EQ(serial::FindUsbPort(dir.path(), "/dev", wanted), "/dev/ttyUSB1");
  wanted.serial = "GONE";
  EXPECT_EQ(serial::FindUsbPort(dir.path(), "/dev", wanted), "");
}

TEST(PosixIdentity, APtyBareAndBehindALink) {
  support::PtyPair pair;
  ASSERT_TRUE(pair.ok());
  TempDir dir;
  const DeviceId bare = serial::ReadDeviceId(pair.path());
  EXPECT_EQ(bare.kind, DeviceId::Kind::kPty);
  EXPECT_FALSE(bare.link);
  EXPECT_EQ(bare.path, pair.path());
  EXPECT_TRUE(serial::NeverReturns(bare));
  EXPECT_TRUE(serial::IsPtyNumber(pair.path()));

  const std::string link = dir.path() + "/line";
  ASSERT_EQ(symlink(pair.path().c_str(), link.c_str()), 0);
  const DeviceId linked = serial::ReadDeviceId(link);
  EXPECT_EQ(linked.kind, DeviceId::Kind::kPty);
  EXPECT_TRUE(linked.link);
  EXPECT_EQ(linked.linkOwner, getuid());
  EXPECT_EQ(linked.path, pair.path());
  EXPECT_EQ(linked.node, bare.node);
  EXPECT_FALSE(serial::IsPtyNumber(link));

  // The same link read again is stale; made anew it has another stamp.
  EXPECT_EQ(serial::ReadDeviceId(link), linked);
  EXPECT_FALSE(serial::Returned(linked, serial::ReadDeviceId(link), true));
  ASSERT_EQ(unlink(link.c_str()), 0);
  ASSERT_EQ(symlink(pair.path().c_str(), link.c_str()), 0);
  const DeviceId anew = serial::ReadDeviceId(link);
  EXPECT_NE(anew.linkStamp, linked.linkStamp);
  EXPECT_TRUE(serial::Returned(linked, anew, false));

  // Its pty gone, the link leads nowhere.
  pair.CloseMaster();
  EXPECT_EQ(serial::ReadDeviceId(link).kind, DeviceId::Kind::kAbsent);
}

TEST(PosixIdentity, WhatIsNoSerialLine) {
  EXPECT_EQ(serial::ReadDeviceId("/dev/null").kind, DeviceId::Kind::kOther);
  EXPECT_EQ(serial::ReadDeviceId("/dev/ptmx").kind, DeviceId::Kind::kOther);
  EXPECT_EQ(serial::ReadDeviceId("/dev/tovik-no-such-port").kind, DeviceId::Kind::kAbsent);
  EXPECT_FALSE(serial::IsPtyNumber("/dev/pts/ptmx"));
  EXPECT_FALSE(serial::IsPtyNumber("/dev/pts/"));
  EXPECT_TRUE(serial::IsPtyNumber("pts/3"));
}

}  // namespace
