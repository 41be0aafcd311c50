// A device registers (main link, login by the plug-in, media links) and the proxy's
// commands are answered as the proxy needs them.
#include <gtest/gtest.h>

#include "sdk/devproto/SessionPackets.h"
#include "tests/libs/enrollee/EnrolleeRig.h"

namespace tavix::enrollee::test {
namespace {

// A failed encoding marks the test as failed and gives empty bytes, so the missing packet is never
// read.
Bytes ClientLogin(const std::string& user, const std::string& password) {
  devproto::Result<Packet> login = devproto::EncodeLoginRequest({user, password, 0});
  EXPECT_TRUE(login.ok());
  return login.ok() ? login->Serialize() : Bytes{};
}

// Runs the whole road with a simulated device: the reported states go from 0 to 1, and only then
// is a client login parsed, because its answer is built from the reply the device gave.
TEST(EnrolleeRegistration, DeviceRegistersLogsInAndComesOnline) {
  PluginRig rig({{"CAM-A", 4}});
  SimDevice device("CAM-A", 4, rig.port());
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitOnline());
  ASSERT_TRUE(rig.WaitStates({0, 1}));

  // A client logging in gets the device's stored login reply, with its link id as login id.
  const ProxyCommandResult result = rig.Parse(ClientLogin("admin", "secret"), 0x1234);
  EXPECT_EQ(result.action, kProxyActionMain);
  EXPECT_EQ(result.bind, 1);
  // The plug-in answers from the stored reply, so the login itself is not passed on to the device.
  EXPECT_EQ(result.forward, 0);
  EXPECT_EQ(result.id, 0);
  // A header of 32 bytes and a body of 32; the length must hold before the bytes are read.
  ASSERT_EQ(result.replyLength, 64);
  EXPECT_EQ(result.reply[0], 0xB0);
  EXPECT_EQ(result.reply[10], 4);
  // Bytes 16 to 19 carry the login id. The value the device chose is replaced by 0x1234, the link
  // id given to Parse.
  EXPECT_EQ(GetU32(Bytes(result.reply, result.reply + 64), 16), 0x1234u);

  // Filled with -1 so that a write past the first word would show.
  int32_t words[4] = {-1, -1, -1, -1};
  EXPECT_EQ(DVR_AUTO_GetDeviceInfo(rig.device(), words), 0);
  EXPECT_EQ(words[0], 4);
  EXPECT_EQ(words[1], -1);  // nothing else written
}

// The letter case of each letter is swapped, so the device is found only if ids are compared
// without regard to case. Users and passwords are compared exactly, as the login cases below show.
TEST(EnrolleeRegistration, IdInAnotherLetterCaseIsAccepted) {
  PluginRig rig({{"Cam-Mixed", 2}});
  SimDevice device("cAM-mIXED", 2, rig.port());
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitOnline());
  EXPECT_TRUE(rig.WaitStates({0, 1}));
}

TEST(EnrolleeRegistration, UnknownDeviceIsRefusedAndLogged) {
  LogCapture log;
  PluginRig rig({{"CAM-A", 2}});
  SimDevice stranger("CAM-X", 2, rig.port());
  ASSERT_TRUE(stranger.Start());
  EXPECT_TRUE(log.WaitFor({"\"CAM-X\"", "refused", "127.0.0.1:"}));
  // Checked after the refusal is logged, so the empty list is not merely a list read too early.
  EXPECT_TRUE(rig.States().empty());
}

TEST(EnrolleeRegistration, ClientLoginIsCheckedAgainstTheDevice) {
  PluginRig rig({{"CAM-A", 4, "admin", "secret"}});
  SimDevice device("CAM-A", 4, rig.port());
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitOnline());

  struct Case {
    const char* what;
    Bytes packet;
    bool accepted;
  };
  Bytes garbled = ClientLogin("admin", "secret");
  // The user and password stay right, so only the wrong length can cause the refusal.
  garbled.resize(40);  // declares no body but carries 8 more bytes
  const std::vector<Case> cases = {
      {"right", ClientLogin("admin", "secret"), true},
      {"wrong password", ClientLogin("admin", "secreT"), false},
      {"wrong user", ClientLogin("Admin", "secret"), false},
      {"prefix of the password", ClientLogin("admin", "secre"), false},
      {"long form, wrong", ClientLogin("administrator", "secret"), false},
      {"malformed", garbled, false},
  };
  // The device stays online throughout, so each refusal comes from the packet and not from a
  // missing login reply.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProxyCommandResult r = rig.Parse(c.packet, 77);
    if (c.accepted) {
      EXPECT_EQ(r.action, kProxyActionMain);
      EXPECT_EQ(r.bind, 1);
      EXPECT_EQ(r.replyLength, 64);
    } else {
      // Refused: a 0xB0 with status 1 goes back, the link is neither bound nor forwarded.
      EXPECT_EQ(r.action, kProxyActionOrdinary);
      EXPECT_EQ(r.bind, 0);
      EXPECT_EQ(r.forward, 0);
      // A refusal is a bare header, against the 64 bytes of an accepted login.
      ASSERT_EQ(r.replyLength, 32);
      EXPECT_EQ(r.reply[0], 0xB0);
      EXPECT_EQ(r.reply[8], 1);
    }
  }
}

// The user and password are right, but no device has registered, so there is no stored reply to
// give. The result is all zero, which differs from a refusal: that one carries a 32-byte reply
// with status 1.
TEST(EnrolleeRegistration, LoginBeforeAnyDeviceReplyGivesAnEmptyResult) {
  PluginRig rig({{"CAM-A", 4}});
  const ProxyCommandResult r = rig.Parse(ClientLogin("admin", "secret"), 5);
  const ProxyCommandResult zero{};
  EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0);
}

// No device registers here: these commands are judged from the packet alone.
TEST(EnrolleeRegistration, ProxyCommandsAreAnswered) {
  PluginRig rig({{"CAM-A", 4}});
  Bytes bind = Header(0xF1);
  bind[3] = 0x50;
  // The bind names the main link it belongs to in bytes 8 to 11 and its id in byte 13. They come
  // back as mainLinkId 0xABCD0001 and id 3, while the 9 given to Parse is the number of the link
  // that sent the bind.
  PutU32(bind, 8, 0xABCD0001u);
  bind[12] = 1;
  bind[13] = 3;
  const ProxyCommandResult b = rig.Parse(bind, 9);
  EXPECT_EQ(b.action, kProxyActionSub);
  EXPECT_EQ(b.bind, 1);
  EXPECT_EQ(b.connect, 0);
  EXPECT_EQ(b.forward, 0);
  EXPECT_EQ(b.mainLinkId, 0xABCD0001u);
  EXPECT_EQ(b.id, 3);
  EXPECT_EQ(Bytes(b.reply, b.reply + b.replyLength), LoadGolden("client_bind_answer.hex"));

  const ProxyCommandResult h = rig.Parse(Header(0xA1), 9);
  EXPECT_EQ(h.action, kProxyActionOrdinary);
  // A client's heartbeat is answered on the spot and goes no further.
  EXPECT_EQ(h.forward, 0);
  EXPECT_EQ(Bytes(h.reply, h.reply + h.replyLength), LoadGolden("heartbeat_answer.hex"));

  const ProxyCommandResult other = rig.Parse(Header(0xA6), 9);
  EXPECT_EQ(other.action, kProxyActionOrdinary);
  // A command the plug-in does not answer itself gets no reply and is marked for forwarding.
  EXPECT_EQ(other.forward, 1);
  EXPECT_EQ(other.replyLength, 0);
}

TEST(EnrolleeRegistration, MissingArgumentsAreRefused) {
  PluginRig rig({{"CAM-A", 4}});
  const Bytes packet = Header(0xA6);
  ProxyCommandResult result{};
  ProxyPacketRef ref{packet.data(), 32, 1};
  int32_t words[4] = {};
  // A handle that is not null but was never given out. The calls must refuse it by its value,
  // since reading memory through it could crash.
  void* stale = reinterpret_cast<void*>(uintptr_t{0x7fff0000});
  EXPECT_EQ(DVR_AUTO_SendData(nullptr, packet.data(), 32, 1, 0), -1);
  EXPECT_EQ(DVR_AUTO_SendData(rig.device(), nullptr, 32, 1, 0), -1);
  // One byte short of the 32-byte header.
  EXPECT_EQ(DVR_AUTO_SendData(rig.device(), packet.data(), 31, 1, 0), -1);
  EXPECT_EQ(DVR_AUTO_SendData(stale, packet.data(), 32, 1, 0), -1);
  EXPECT_EQ(DVR_AUTO_ParseCommand(rig.device(), nullptr, &result), -1);
  EXPECT_EQ(DVR_AUTO_ParseCommand(rig.device(), &ref, nullptr), -1);
  EXPECT_EQ(DVR_AUTO_ParseCommand(stale, &ref, &result), -1);
  EXPECT_EQ(DVR_AUTO_GetDeviceInfo(nullptr, words), -1);
  EXPECT_EQ(DVR_AUTO_GetDeviceInfo(rig.device(), nullptr), -1);
  EXPECT_EQ(DVR_AUTO_CloseCommand(stale, 1), -1);
  EXPECT_EQ(DVR_AUTO_SetCallBack(stale, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(DVR_AUTO_CloseDevice(stale), -1);
  // Not refusals: these two calls answer 1 and 0 even here, with a null handle in the first.
  EXPECT_EQ(DVR_AUTO_Heartbeat(nullptr), 1);
  EXPECT_EQ(DVR_AUTO_Connect(rig.device(), 1, 2), 0);
  EXPECT_EQ(DVR_AUTO_OpenDeviceEx(nullptr, 1), nullptr);
  PluginDeviceRecord record = MakeRecord({"X", 2}, rig.port(), 2);
  // The record itself is usable this time; the count of 0 is what refuses it.
  EXPECT_EQ(DVR_AUTO_OpenDeviceEx(&record, 0), nullptr);
}

// Each record is opened alone, so leaving out its only member leaves no device and the open gives
// null. The test works without a PluginRig and therefore calls Init and Cleanup itself.
TEST(EnrolleeRegistration, RecordsThatDoNotFitAMemberAreLeftOut) {
  ASSERT_EQ(DVR_AUTO_Init(), 0);
  const uint16_t port = FreePort();
  struct Case {
    const char* what;
    MemberSpec member;
  };
  const std::vector<Case> cases = {
      {"user of 32 bytes", {"CAM", 4, std::string(32, 'u'), "pw"}},
      {"password of 32 bytes", {"CAM", 4, "admin", std::string(32, 'p')}},
      {"empty id", {"", 4}},
      {"40 channels", {"CAM", 40}},
      {"negative channels", {"CAM", -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PluginDeviceRecord record = MakeRecord(c.member, port, 4);
    EXPECT_EQ(DVR_AUTO_OpenDeviceEx(&record, 1), nullptr);
  }
  // Success is 1 here, while Init reports it as 0.
  EXPECT_EQ(DVR_AUTO_Cleanup(), 1);
}

}  // namespace
}  // namespace tavix::enrollee::test
