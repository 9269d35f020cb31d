// Whether what a port name leads to after a loss is the device the port had: the rules alone.
#include <gtest/gtest.h>

#include "serial/core/DeviceIdentity.h"

namespace {

using serial::DeviceId;
using Kind = DeviceId::Kind;

// One number stands for a whole node: it is the second value as given and the third times 1000, so
// a higher number is also a later node. Stamp(19) carries 19000 and Stamp(21) 21000, either side
// of the 20500 the loss cases use.
serial::NodeStamp Stamp(uint64_t ino) {
  return {1, ino, int64_t(ino) * 1000};
}

// Adapters differ only in what a case passes. With an empty serial number the socket has to tell
// them apart: NoSerialOtherSocket moves hub from 1-2 to 1-3 and expects a stranger.
DeviceId Usb(const char* serialNumber, uint64_t node, const char* port = "0",
             const char* hub = "1-2") {
  DeviceId id;
  id.kind = Kind::kUsb;
  id.node = Stamp(node);
  id.number = 188 << 8;
  id.usb = {"0403", "6001", serialNumber, "00", port, hub};
  return id;
}

DeviceId Pty(uint64_t node) {
  DeviceId id;
  id.kind = Kind::kPty;
  id.node = Stamp(node);
  // The same for each pty, so Pty(20) and Pty(21) are one pty number given out twice, told apart
  // by the node alone.
  id.number = 136 << 8;
  return id;
}

// The number is a parameter because it decides for a built-in port: 0x440 on a new node is the
// same device, 0x441 a stranger.
DeviceId Line(uint64_t number, uint64_t node) {
  DeviceId id;
  id.kind = Kind::kLine;
  id.node = Stamp(node);
  id.number = number;
  return id;
}

// Lays a link over a copy of its target, which keeps its own kind, node and usb. The two stamps so
// move separately: from Pty(20) to Pty(21), a link stamp staying at 5 is a stale link, and 5 to 6
// a link made anew.
DeviceId Linked(DeviceId target, uint64_t linkNode, uint32_t owner = 1000) {
  target.link = true;
  target.linkStamp = Stamp(linkNode);
  target.linkOwner = owner;
  return target;
}

// A lost device last seen working at node time ns.
DeviceId SeenUntil(DeviceId lost, int64_t ns) {
  lost.lastSeenNs = ns;
  return lost;
}

// Some process's controlling terminal.
DeviceId InUse(DeviceId pty) {
  pty.sessionTerminal = true;
  return pty;
}

// Leaves node at its default, so the stamps are equal on both sides and only sawAbsent can show
// that the port went and came back.
DeviceId ComPort(const char* instance) {
  DeviceId id;
  id.kind = Kind::kLine;
  id.path = "COM3";
  id.instance = instance;
  return id;
}

DeviceId Of(Kind kind) {
  DeviceId id;
  id.kind = kind;
  return id;
}

struct IdentityCase {
  // Becomes the test's name through the lambda that ends the table, so it must be unique and hold
  // only letters, digits and underscores.
  const char* name;
  DeviceId lost, now;
  bool sawAbsent;
  bool same;      // SameDevice: no stranger
  bool returned;  // reopened
};

class IdentityRules : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(IdentityRules, ReopensOnlyTheSameDeviceMadeAnew) {
  const IdentityCase& c = GetParam();
  EXPECT_EQ(serial::SameDevice(c.lost, c.now), c.same);
  EXPECT_EQ(serial::Returned(c.lost, c.now, c.sawAbsent), c.returned);
}

// A stranger is never reopened, and the same device only on a sign that it went: a new node, as 10
// to 11 in SameAdapterBack, or a seen absence where no stamps differ by design, as for a COM port.
// SameAdapterNodeStillThere has the absence but node 10 twice, so it stays closed. A pty behind a
// link also needs a new link stamp.
INSTANTIATE_TEST_SUITE_P(
    Table, IdentityRules,
    ::testing::Values(
        IdentityCase{"SameAdapterBack", Usb("A1", 10), Usb("A1", 11), false, true, true},
        IdentityCase{"SameAdapterNodeStillThere", Usb("A1", 10), Usb("A1", 10), true, true, false},
        IdentityCase{"AnotherAdapterOnTheName", Usb("A1", 10), Usb("B7", 11), false, false, false},
        IdentityCase{"AnotherPortOfTheSameAdapter", Usb("A1", 10), Usb("A1", 11, "1"), false, false,
                     false},
        IdentityCase{"NoSerialSameSocket", Usb("", 10), Usb("", 11), false, true, true},
        IdentityCase{"NoSerialOtherSocket", Usb("", 10), Usb("", 11, "0", "1-3"), false, false,
                     false},
        IdentityCase{"LinkMadeAnew", Linked(Pty(20), 5), Linked(Pty(21), 6), false, true, true},
        IdentityCase{"LinkMadeAnewByAnotherUser", Linked(Pty(20), 5), Linked(Pty(21), 6, 0), false,
                     false, false},
        IdentityCase{"StaleLinkOnAReusedPty", Linked(Pty(20), 5), Linked(Pty(21), 5), true, true,
                     false},
        IdentityCase{"LinkMadeAnewToSomethingElse", Linked(Pty(20), 5), Linked(Of(Kind::kOther), 6),
                     false, false, false},
        IdentityCase{"LinkToAdapterMadeAnewForAnother", Linked(Usb("A1", 10), 5),
                     Linked(Usb("B7", 11), 6), false, false, false},
        IdentityCase{"LinkToAdapterMadeAnewForIt", Linked(Usb("A1", 10), 5),
                     Linked(Usb("A1", 11), 6), false, true, true},
        IdentityCase{"StaleLinkToTheSameAdapterBack", Linked(Usb("A1", 10), 5),
                     Linked(Usb("A1", 11), 5), false, true, true},
        IdentityCase{"LinkMadeAnewToAPtyMadeAfterTheLoss", SeenUntil(Linked(Pty(20), 5), 20500),
                     Linked(Pty(21), 6), false, true, true},
        IdentityCase{"LinkMadeAnewToAPtyOlderThanTheLoss", SeenUntil(Linked(Pty(20), 5), 20500),
                     Linked(Pty(19), 6), false, false, false},
        IdentityCase{"LinkMadeAnewToATerminalInUse", SeenUntil(Linked(Pty(20), 5), 20500),
                     Linked(InUse(Pty(21)), 6), false, false, false},
        IdentityCase{"StaleLinkToATerminalInUse", Linked(Pty(20), 5), Linked(InUse(Pty(21)), 5),
                     false, false, false},
        IdentityCase{"LinkReplacedByANode", Linked(Pty(20), 5), Pty(21), false, false, false},
        IdentityCase{"BarePtyNumber", Pty(20), Pty(21), true, false, false},
        IdentityCase{"BuiltInSameNumber", Line(0x440, 30), Line(0x440, 31), false, true, true},
        IdentityCase{"BuiltInNodeStillThere", Line(0x440, 30), Line(0x440, 30), true, true, false},
        IdentityCase{"BuiltInOtherNumber", Line(0x440, 30), Line(0x441, 31), false, false, false},
        IdentityCase{"ComPortSameInstanceBackAfterGoing", ComPort("USB\\VID_0403&PID_6001\\A1"),
                     ComPort("USB\\VID_0403&PID_6001\\A1"), true, true, true},
        IdentityCase{"ComPortSameInstanceNotYetSeenGone", ComPort("USB\\VID_0403&PID_6001\\A1"),
                     ComPort("USB\\VID_0403&PID_6001\\A1"), false, true, false},
        IdentityCase{"ComPortOtherInstance", ComPort("USB\\VID_0403&PID_6001\\A1"),
                     ComPort("USB\\VID_067B&PID_2303\\5&1"), true, false, false},
        IdentityCase{"NothingThere", Usb("A1", 10), Of(Kind::kAbsent), true, false, false},
        IdentityCase{"UntoldNameNotYetSeenGone", Of(Kind::kUnknown), Of(Kind::kUnknown), false,
                     true, false},
        IdentityCase{"UntoldNameBackAfterGoing", Of(Kind::kUnknown), Of(Kind::kUnknown), true, true,
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

// NeverReturns is given the lost device alone, so its answer cannot depend on what shows up later.
// A link to the same pty is excepted because it can be made anew.
TEST(IdentityRules, OnlyABarePtyNumberNeverReturns) {
  EXPECT_TRUE(serial::NeverReturns(Pty(20)));
  EXPECT_FALSE(serial::NeverReturns(Linked(Pty(20), 5)));
  EXPECT_FALSE(serial::NeverReturns(Usb("A1", 10)));
  EXPECT_FALSE(serial::NeverReturns(Of(Kind::kUnknown)));
}

}  // namespace
