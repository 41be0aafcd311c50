// What of the clients' requests reaches a member device, and which client gets what the
// device sends: shared starts and stops, local answers, waiting requests.
#include <gtest/gtest.h>

#include "tests/libs/enrollee/EnrolleeRig.h"

namespace tavix::enrollee::test {
namespace {

// Sends client requests through the plug-in to a simulated member and checks what arrives there
// and which link ids the replies are delivered to. The helpers build start and stop requests and
// read back the device's recorded requests, which pile up over a whole test. To show that
// something was not sent, a test first sends a fence request with a new marker and waits for it at
// the device, then counts. Without the fence a count could be taken too early and pass wrongly.
Bytes MediaRequest(std::initializer_list<std::pair<int, int>> channels, int stream = 0) {
  Bytes p = Header(0x11);
  // 32 header bytes plus a 16-byte body, whose length goes in at offset 4. Channels must be 0 to
  // 15, or the writes below leave their tables.
  p.resize(48, 0);
  PutU32(p, 4, 16);
  // Channels not named keep 2, since 0 would ask for a stop. For {{3, 1}} with stream 1, p[11] and
  // p[35] both become 1.
  std::fill(p.begin() + 8, p.begin() + 24, 2);
  for (const auto& [channel, value] : channels) {
    p[8 + static_cast<size_t>(channel)] = static_cast<uint8_t>(value);
    p[32 + static_cast<size_t>(channel)] = static_cast<uint8_t>(stream);
  }
  return p;
}

size_t CountOf(SimDevice& device, uint8_t command) {
  size_t n = 0;
  for (const Packet& p : device.Requests()) n += p.command() == command ? 1 : 0;
  return n;
}

// Gives each test a fresh plug-in with one online 8-channel member. SetUp waits on both sides,
// because the device can consider itself online before the state callback has reported 1.
class OneMember : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.Start());
    ASSERT_TRUE(device.WaitOnline());
    ASSERT_TRUE(rig.WaitStates({0, 1}));
  }
  // The last request of the command the device got, as bytes.
  Bytes Last(uint8_t command) {
    Bytes last;
    for (const Packet& p : device.Requests()) {
      if (p.command() == command) last = p.Serialize();
    }
    return last;
  }

  // Must stay ahead of device, which takes its port from here; in reverse order the device also
  // stops before the plug-in closes.
  PluginRig rig{{{"ONE", 8}}};
  SimDevice device{"ONE", 8, rig.port()};
};

TEST_F(OneMember, ClientsShareAChannelStart) {
  ASSERT_EQ(rig.Send(MediaRequest({{3, 1}}, 1), 1), 0);  // A: sub stream
  ASSERT_TRUE(device.WaitRequest([](const Packet& p) { return p.command() == 0x11; }));
  EXPECT_EQ(Last(0x11), LoadGolden("media_start_ch3.hex"));

  ASSERT_EQ(rig.Send(MediaRequest({{3, 1}}, 0), 2), 0);  // B joins: nothing reaches the device
  ASSERT_EQ(rig.Send(MediaRequest({{3, 0}}), 1), 0);     // A leaves: B still watches
  // Each fence in a test needs its own marker, as an earlier one is still in the recorded requests
  // and would match at once.
  Fence(rig, device, 0, 1);
  EXPECT_EQ(CountOf(device, 0x11), 1u);

  ASSERT_EQ(rig.Send(MediaRequest({{3, 0}}), 2), 0);  // B leaves: the stop, with A's stream flag
  Fence(rig, device, 0, 2);
  EXPECT_EQ(CountOf(device, 0x11), 2u);
  EXPECT_EQ(Last(0x11), LoadGolden("media_stop_ch3.hex"));
}

TEST_F(OneMember, SecondAlarmSubscriberIsAnsweredLocally) {
  Bytes subscribe = Header(0x1D);
  subscribe[8] = 1;
  ASSERT_EQ(rig.Send(subscribe, 1), 0);
  ASSERT_TRUE(device.WaitRequest([](const Packet& p) { return p.command() == 0x1D; }));
  ASSERT_EQ(rig.Send(subscribe, 2, 0), 0);
  Delivery d;
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.targets[0].linkId == 2; }, &d));
  EXPECT_EQ(d.packet, LoadGolden("alarm_local_answer.hex"));
  EXPECT_EQ(d.targets[0].subId, 0u);
  Fence(rig, device, 0, 3);
  EXPECT_EQ(CountOf(device, 0x1D), 1u);

  // An alarm report goes to both subscribers.
  Packet report(0xC0);
  report.SetU8(8, 2);
  ASSERT_TRUE(device.Send(0, report));
  // Asks for one delivery that names two targets, so two separate deliveries of the report would
  // not do.
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.packet[0] == 0xC0 && x.targets.size() == 2; }));
}

TEST_F(OneMember, NamesQueryWithoutKindIsNeverSent) {
  Bytes none = Header(0xA8);
  // Send still returns 0 although the request is dropped, so only the count at the device shows
  // it.
  ASSERT_EQ(rig.Send(none, 1), 0);
  Bytes names = Header(0xA8);
  names[8] = 1;
  ASSERT_EQ(rig.Send(names, 1), 0);
  Fence(rig, device, 0, 4);
  // Has to be fatal: with no such request, Last returns an empty buffer and the index below would
  // be invalid.
  ASSERT_EQ(CountOf(device, 0xA8), 1u);
  EXPECT_EQ(Last(0xA8)[8], 1);
}

TEST_F(OneMember, DeviceLogRepliesReachTheRequester) {
  device.SetResponder([](const Packet& request) {
    std::vector<Packet> replies;
    if (request.command() != 0xA2) return replies;
    for (int i = 0; i < 21; ++i) {
      Packet reply(0xB2);
      reply.SetU32(12, static_cast<uint32_t>(i));
      replies.push_back(reply);
    }
    return replies;
  });
  ASSERT_EQ(rig.Send(Header(0xA2), 5), 0);
  // Reply 20 is the last of 0 to 20, so once it is delivered the earlier ones can be counted.
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.packet[0] == 0xB2 && GetU32(x.packet, 12) == 20; }));
  size_t count = 0;
  for (const Delivery& d : rig.Deliveries()) {
    if (d.packet[0] != 0xB2) continue;
    ++count;
    EXPECT_EQ(d.targets[0].linkId, 5u);
  }
  EXPECT_EQ(count, 21u);
}

TEST_F(OneMember, LaterReplyPassesRequestsThatGotNoAnswer) {
  device.SetResponder([](const Packet& request) {
    if (request.command() == 0xA2) return std::vector<Packet>{Packet(0xB2)};  // one of 21
    if (request.command() == 0xA3) return std::vector<Packet>{Packet(0xB3)};
    return std::vector<Packet>{};
  });
  ASSERT_EQ(rig.Send(Header(0xA2), 6), 0);
  ASSERT_EQ(rig.Send(Header(0xA3), 7), 0);
  Delivery d;
  // Client 6 is still waiting for 20 more replies, yet the 0xB3 must skip its entry and go to
  // client 7.
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.packet[0] == 0xB3; }, &d));
  EXPECT_EQ(d.targets[0].linkId, 7u);
}

TEST_F(OneMember, LeavingClientEndsOnlyWhatItHeldAlone) {
  ASSERT_EQ(rig.Send(MediaRequest({{0, 1}, {5, 1}}), 1), 0);
  ASSERT_TRUE(device.WaitRequest([](const Packet& p) { return p.command() == 0x11; }));
  // Channel 5 is already running for client 1, so this start is absorbed and the count below is 2,
  // not 3.
  ASSERT_EQ(rig.Send(MediaRequest({{5, 1}}), 2), 0);
  Bytes stream = Header(0x11);  // a channel-form stream of channel 2, held by client 1 alone
  stream.resize(72, 0);
  PutU32(stream, 4, 40);
  stream[28] = 10;
  PutU32(stream, 32, 2);
  stream[56] = 1;
  ASSERT_EQ(rig.Send(stream, 1), 0);
  Fence(rig, device, 0, 5);
  ASSERT_EQ(CountOf(device, 0x11), 2u);

  ASSERT_EQ(DVR_AUTO_CloseCommand(rig.device(), 1), 0);
  Fence(rig, device, 0, 6);
  std::vector<Bytes> stops;
  for (const Packet& p : device.Requests()) {
    if (p.command() == 0x11) stops.push_back(p.Serialize());
  }
  // Despite its name the list holds both starts first, then the stops for channels 0 and 2.
  // Channel 5 gets none because client 2 still watches it.
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ(stops[2], LoadGolden("release_stop_ch0.hex"));
  EXPECT_EQ(stops[3], LoadGolden("channel_stream_stop_ch2.hex"));
  EXPECT_EQ(CountOf(device, 0x68), 0u);  // no notification was subscribed
  EXPECT_EQ(CountOf(device, 0xC9), 0u);
}

TEST(EnrolleeFilter, OfflineMemberAnswersTheChannelRecordEmpty) {
  // No simulated device is started, so the answer can only come from the plug-in itself.
  PluginRig rig({{"AWAY", 4}});
  Bytes query = Header(0xA3);
  PutU32(query, 12, 0x77);
  query[16] = 125;
  query[25] = 1;
  ASSERT_EQ(rig.Send(query, 9), 0);
  Delivery d;
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery&) { return true; }, &d));
  EXPECT_EQ(d.targets[0].linkId, 9u);
  EXPECT_EQ(d.packet, LoadGolden("empty_channel_record.hex"));
}

TEST(EnrolleeFilter, StreamOptionForcesTheSubStream) {
  // The trailing 2 is the stream option under test; the fixture's member leaves it at 0.
  PluginRig rig({{"SUB", 4, "admin", "secret", 2}});
  SimDevice device("SUB", 4, rig.port());
  ASSERT_TRUE(device.Start());
  ASSERT_TRUE(device.WaitOnline());
  ASSERT_TRUE(rig.WaitStates({0, 1}));
  ASSERT_EQ(rig.Send(MediaRequest({{1, 1}}, 0), 3), 0);
  Packet got;
  ASSERT_TRUE(device.WaitRequest([](const Packet& p) { return p.command() == 0x11; }, &got));
  // Byte 33 is the stream flag of channel 1 (32 + 1): the client asked for 0 and the device must
  // see 1.
  EXPECT_EQ(got.Serialize()[33], 1);
}

}  // namespace
}  // namespace tavix::enrollee::test
