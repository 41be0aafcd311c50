// The registration road byte for byte (registration, login, login reply, media binds,
// heartbeat) and the refusal of malformed input on it.
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/libs/enrollee/RawDevice.h"

namespace tavix::enrollee::test {
namespace {

TEST(EnrolleeLinkPackets, RegistrationRoadMatchesTheGoldenPackets) {
  PluginRig rig({{"RAW-1", 2, "admin", "secret"}});
  RawDevice main(rig.port());
  ASSERT_TRUE(main.ok());
  const Bytes registration = LoadGolden("registration_main.hex");
  EXPECT_EQ(registration, Registration("RAW-1", 0));
  ASSERT_TRUE(main.Send(registration));
  EXPECT_EQ(main.NextOf(0xA0), LoadGolden("login_short.hex"));
  // The login reply is followed by the answer to a client's request: once that answer
  // reaches the client, the reply before it has been taken.
  ASSERT_EQ(rig.Send(Header(0xA6), 50), 0);
  ASSERT_FALSE(main.NextOf(0xA6).empty());
  Bytes answer = LoginReply(2, 0x11223344);
  const Bytes state = Header(0xB5);
  answer.insert(answer.end(), state.begin(), state.end());
  ASSERT_TRUE(main.Send(answer));
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& d) { return d.packet[0] == 0xB5 && d.targets[0].linkId == 50; }));

  RawDevice media1(rig.port());
  ASSERT_TRUE(media1.Send(Registration("RAW-1", 1)));
  const Bytes bind = media1.NextOf(0xF1);
  EXPECT_EQ(bind, LoadGolden("bind_channel_1.hex"));
  RawDevice media2(rig.port());
  ASSERT_TRUE(media2.Send(Registration("RAW-1", 2)));
  EXPECT_FALSE(media2.NextOf(0xF1).empty());
  EXPECT_TRUE(rig.States().empty());  // online only with the extra link
  RawDevice extra(rig.port());
  ASSERT_TRUE(extra.Send(Registration("RAW-1", 3)));
  EXPECT_EQ(extra.NextOf(0xF1), LoadGolden("bind_extra_3.hex"));
  EXPECT_TRUE(rig.WaitStates({0, 1}));
}

TEST(EnrolleeLinkPackets, MainLinkGetsAHeartbeatEveryTenSeconds) {
  platform::ManualClock clock(1'000'000'000);
  platform::SetClockSource(&clock);
  {
    PluginRig rig({{"RAW-7", 2}});
    RawDevice main(rig.port());
    ASSERT_TRUE(main.Send(Registration("RAW-7", 0)));
    ASSERT_FALSE(main.NextOf(0xA0).empty());
    clock.Advance(10'001);
    EXPECT_EQ(main.NextOf(0xA1), LoadGolden("heartbeat.hex"));
    clock.Advance(10'001);
    EXPECT_EQ(main.NextOf(0xA1), LoadGolden("heartbeat.hex"));
  }
  platform::SetClockSource(nullptr);
}

// A registration message on a link a member has taken is no reply: it must not push the
// waiting requests out of the queue.
TEST(EnrolleeLinkPackets, RepeatedRegistrationIsNoReply) {
  PluginRig rig({{"RAW-8", 2}});
  RawDevice main(rig.port());
  ASSERT_TRUE(main.Send(Registration("RAW-8", 0)));
  ASSERT_FALSE(main.NextOf(0xA0).empty());
  ASSERT_EQ(rig.Send(Header(0xA6), 51), 0);
  ASSERT_FALSE(main.NextOf(0xA6).empty());
  Bytes answer = Registration("RAW-8", 0);
  const Bytes state = Header(0xB5);
  answer.insert(answer.end(), state.begin(), state.end());
  ASSERT_TRUE(main.Send(answer));
  EXPECT_TRUE(rig.WaitDelivery([](const Delivery& d) { return d.packet[0] == 0xB5 && d.targets[0].linkId == 51; }));
}

TEST(EnrolleeLinkPackets, LongCredentialsUseTheLongLoginForm) {
  PluginRig rig({{"RAW-2", 2, "operator", "secret123"}});
  RawDevice main(rig.port());
  ASSERT_TRUE(main.Send(Registration("RAW-2", 0)));
  EXPECT_EQ(main.NextOf(0xA0), LoadGolden("login_long.hex"));
}

TEST(EnrolleeLinkPackets, OnlyATrueRegistrationNamesALink) {
  PluginRig rig({{"RAW-3", 2}});
  RawDevice main(rig.port());
  // Byte 8 is not 7: not a registration (were it one, the unknown name would close the link).
  ASSERT_TRUE(main.Send(Registration("NOBODY", 0, 6)));
  ASSERT_TRUE(main.Send(Registration("RAW-3", 0)));
  EXPECT_FALSE(main.NextOf(0xA0).empty());
}

TEST(EnrolleeLinkPackets, MalformedLinksAreClosedWithALogLine) {
  LogCapture log;
  PluginRig rig({{"RAW-4", 2}});
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<std::string> logged;
  };
  Bytes oversized = Header(0xA6);
  PutU32(oversized, 4, 100000);
  Bytes hugeLength = Header(0xA6);
  PutU32(hugeLength, 4, 0xFFFFFFF0u);
  const std::vector<Case> cases = {
      {"header declaring 100,000 bytes", oversized, {"declares more than"}},
      {"header declaring 4 GB", hugeLength, {"declares more than"}},
      {"link index 41", Registration("RAW-4", 41), {"link index over 40"}},
      {"name of 128 bytes", Registration(std::string(128, 'n'), 0), {"device id over 127 bytes"}},
      {"media link before any main link", Registration("RAW-4", 1), {"\"RAW-4\" link 1", "refused"}},
      {"unknown name", Registration("RAW-5", 0), {"\"RAW-5\" link 0", "refused"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawDevice link(rig.port());
    ASSERT_TRUE(link.ok());
    ASSERT_TRUE(link.Send(c.bytes));
    EXPECT_TRUE(link.WaitClosed());
    EXPECT_TRUE(log.WaitFor(c.logged));
  }
  EXPECT_TRUE(rig.States().empty());
}

// The login reply and the first media link travel on different connections: a media
// link that is taken first waits for the reply and then gets its bind.
TEST(EnrolleeLinkPackets, MediaLinkBeforeTheLoginReplyWaitsForIt) {
  LogCapture log;
  PluginRig rig({{"RAW-6", 2}});
  RawDevice main(rig.port());
  ASSERT_TRUE(main.Send(Registration("RAW-6", 0)));
  ASSERT_FALSE(main.NextOf(0xA0).empty());
  RawDevice media(rig.port());
  ASSERT_TRUE(media.Send(Registration("RAW-6", 1)));
  ASSERT_TRUE(log.WaitFor({"\"RAW-6\": media link 1", "waits for the login reply"}));
  ASSERT_TRUE(main.Send(LoginReply(2, 0x11223344)));
  EXPECT_EQ(media.NextOf(0xF1), LoadGolden("bind_channel_1.hex"));
}

}  // namespace
}  // namespace tavix::enrollee::test
