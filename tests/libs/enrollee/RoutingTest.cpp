// A combined device of two members: requests go to the member of their channel with the
// channel field rewritten; replies come back with the combined numbering.
#include <gtest/gtest.h>

#include "tests/libs/enrollee/EnrolleeRig.h"

namespace tavix::enrollee::test {
namespace {

// Two members of 4 and 8 channels (combined 12), both online.
class CombinedDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m0.Start());
    ASSERT_TRUE(m1.Start());
    ASSERT_TRUE(m0.WaitOnline());
    ASSERT_TRUE(m1.WaitOnline());
    ASSERT_TRUE(rig.WaitStates({0, 1, 0, 1}));
  }

  PluginRig rig{{{"M0", 4}, {"M1", 8}}};
  SimDevice m0{"M0", 4, rig.port()};
  SimDevice m1{"M1", 8, rig.port()};
};

TEST_F(CombinedDevice, ChannelFieldsRouteToTheirMember) {
  struct Case {
    const char* what;
    Bytes request;
    int member;              // the member that must get it
    size_t field;            // the channel byte it must carry there
    uint8_t memberChannel;
  };
  auto make = [](uint8_t command, size_t field, uint8_t channel, uint32_t marker, size_t extra = 0) {
    Bytes p = Header(command);
    p.resize(32 + extra, 0);
    PutU32(p, 4, static_cast<uint32_t>(extra));
    p[field] = channel;
    PutU32(p, 12, marker);
    return p;
  };
  Bytes a3 = make(0xA3, 25, 5, 104);
  a3[16] = 125;
  Bytes c1 = make(0xC1, 25, 2, 105);
  c1[16] = 125;
  Bytes pass = make(0x83, 8, 12, 106);
  pass[9] = 2;
  const std::vector<Case> cases = {
      {"PTZ channel 5 (from 0)", make(0x12, 9, 5, 101), 1, 9, 1},
      {"record query channel 6 (from 1)", make(0xA5, 8, 6, 102), 1, 8, 2},
      {"record query channel 13: no member, default member, unchanged", make(0xA5, 8, 13, 103), 0, 8, 13},
      {"channel record 125, channel 5 (from 1)", a3, 1, 25, 1},
      {"channel record set 125, channel 2 (from 1)", c1, 0, 25, 2},
      {"pass-through 0x83, channel 12 (from 1)", pass, 1, 8, 8},
      {"seek, channel 9 (from 1)", make(0xCA, 8, 9, 107), 1, 8, 5},
      {"pace, channel 4 (from 1)", make(0xCC, 8, 4, 108), 0, 8, 4},
  };
  SimDevice* members[] = {&m0, &m1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(rig.Send(c.request, 40), 0);
    const uint32_t marker = GetU32(c.request, 12);
    Packet got;
    ASSERT_TRUE(members[c.member]->WaitRequest(
        [&](const Packet& p) { return p.command() == c.request[0] && p.U32(12) == marker; }, &got));
    EXPECT_EQ(got.U8(c.field), c.memberChannel);
  }
  // None reached the other member.
  Fence(rig, m0, 0, 900);
  Fence(rig, m1, 4, 901);
  for (const Case& c : cases) {
    const uint32_t marker = GetU32(c.request, 12);
    for (const Packet& p : members[1 - c.member]->Requests()) {
      EXPECT_FALSE(p.command() == c.request[0] && p.U32(12) == marker) << c.what;
    }
  }
}

TEST_F(CombinedDevice, ChannelStreamRequestGoesToItsMember) {
  Bytes start = Header(0x11);
  start.resize(72, 0);
  PutU32(start, 4, 40);
  start[28] = 10;
  PutU32(start, 32, 6);  // combined channel 6 = member 1, channel 2
  PutU32(start, 44, 1);  // sub stream
  start[56] = 1;
  ASSERT_EQ(rig.Send(start, 41), 0);
  Packet got;
  ASSERT_TRUE(m1.WaitRequest([](const Packet& p) { return p.command() == 0x11; }, &got));
  const Bytes sent = got.Serialize();
  ASSERT_EQ(sent.size(), 72u);
  EXPECT_EQ(GetU32(sent, 32), 2u);
  EXPECT_EQ(GetU32(sent, 52), 1u);  // the copy of the stream type
}

TEST_F(CombinedDevice, LiveAndPlaybackDataComeBackInCombinedNumbering) {
  Bytes live = Header(0x11);
  live.resize(48, 0);
  PutU32(live, 4, 16);
  std::fill(live.begin() + 8, live.begin() + 24, 2);
  live[8 + 5] = 1;  // combined channel 5 = member 1, channel 1
  ASSERT_EQ(rig.Send(live, 100), 0);
  ASSERT_TRUE(m1.WaitRequest([](const Packet& p) { return p.command() == 0x11 && p.U8(9) == 1; }));

  Bytes play = Header(0xC2);
  play[8] = 7;  // combined channel 6, from 1 = member 1, channel 3 from 1
  ASSERT_EQ(rig.Send(play, 100), 0);
  ASSERT_TRUE(m1.WaitRequest([](const Packet& p) { return p.command() == 0xC2 && p.U8(8) == 3; }));

  Packet data(0xBC);
  data.SetU8(8, 1);
  data.SetBody(std::vector<uint8_t>{'D', 'A', 'T', 'A'});
  ASSERT_TRUE(m1.Send(2, data));  // media link of member channel 1
  Delivery d;
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.packet[0] == 0xBC; }, &d));
  ASSERT_EQ(d.targets.size(), 1u);
  EXPECT_EQ(d.targets[0].linkId, 100u);
  EXPECT_EQ(d.targets[0].subId, 6u);  // combined channel 5 + 1
  EXPECT_EQ(d.packet[8], 5);

  Packet playback(0xBB);
  playback.SetU8(8, 3);
  ASSERT_TRUE(m1.Send(9, playback));  // member 1's extra link (8 + 1)
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.packet[0] == 0xBB; }, &d));
  EXPECT_EQ(d.targets[0].subId, 13u);  // combined channel count + 1
  EXPECT_EQ(d.packet[8], 7);
}

TEST_F(CombinedDevice, RepliesAreRewrittenForTheCombinedDevice) {
  // Record table: the low four bits of each record's first byte are moved by the base.
  m1.SetResponder([](const Packet& request) -> std::vector<Packet> {
    if (request.command() != 0xA5) return {};
    Packet reply(0xB6);
    std::vector<uint8_t> records(48, 0);
    records[0] = 0x25;
    records[24] = 0x1F;
    reply.SetBody(records);
    return {reply};
  });
  m0.SetResponder([](const Packet& request) -> std::vector<Packet> {
    Packet reply(request.command() == 0xA3 ? 0xB3 : 0xB4);
    if (request.command() == 0xA3) {
      reply.SetU8(16, request.U8(16));
      reply.SetU8(17, request.U8(17));
      reply.SetBody(std::vector<uint8_t>{5, 0, 0, 0, 9, 0, 0, 0});
    } else {
      reply.SetU8(8, 1);
      reply.SetBody(std::vector<uint8_t>(32, 0));
    }
    return {reply};
  });
  Bytes query = Header(0xA5);
  query[8] = 6;
  ASSERT_EQ(rig.Send(query, 60), 0);
  Delivery d;
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.packet[0] == 0xB6; }, &d));
  ASSERT_EQ(d.packet.size(), 80u);
  EXPECT_EQ(d.packet[32], 0x29);
  EXPECT_EQ(d.packet[56], 0x13);  // 0xF + 4 wraps within the low four bits

  // Only the channel table 16 is scaled; numbers that merely share its low byte are not.
  struct Case {
    uint16_t command;
    uint32_t first;
  };
  uint32_t subId = 61;
  for (const Case& c : {Case{16, 15}, Case{2064, 5}, Case{3088, 5}}) {  // (12 / 4) * 5, unchanged
    SCOPED_TRACE(c.command);
    Bytes config = Header(0xA3);
    config[16] = static_cast<uint8_t>(c.command & 0xFF);
    config[17] = static_cast<uint8_t>(c.command >> 8);
    ASSERT_EQ(rig.Send(config, subId++), 0);
    ASSERT_TRUE(rig.WaitDelivery(
        [&](const Delivery& x) {
          return x.packet[0] == 0xB3 && x.packet[16] == config[16] && x.packet[17] == config[17];
        },
        &d));
    EXPECT_EQ(GetU32(d.packet, 32), c.first);
    EXPECT_EQ(GetU32(d.packet, 36), 9u);
  }

  Bytes summary = Header(0xA4);
  summary[8] = 1;
  ASSERT_EQ(rig.Send(summary, 62), 0);
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.packet[0] == 0xB4; }, &d));
  EXPECT_EQ(d.packet[34], 12);
  EXPECT_EQ(d.packet[35], 12);
}

TEST_F(CombinedDevice, AlarmMasksAreSplicedAcrossMembers) {
  Bytes subscribe = Header(0x68);
  subscribe[8] = 1;
  subscribe[12] = 3;
  ASSERT_EQ(rig.Send(subscribe, 70), 0);  // kind 3 goes to every member
  ASSERT_TRUE(m0.WaitRequest([](const Packet& p) { return p.command() == 0x68; }));
  ASSERT_TRUE(m1.WaitRequest([](const Packet& p) { return p.command() == 0x68; }));

  Packet loss1(0x69);
  loss1.SetU8(12, 3);
  loss1.SetBody(std::vector<uint8_t>{0xFF, 0, 0, 0});
  ASSERT_TRUE(m1.Send(0, loss1));
  Delivery d;
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.packet[0] == 0x69; }, &d));
  EXPECT_EQ(GetU32(d.packet, 32), 0xFF0u);
  rig.ClearDeliveries();

  Packet loss0(0x69);
  loss0.SetU8(12, 3);
  loss0.SetBody(std::vector<uint8_t>{0x01, 0, 0, 0});
  ASSERT_TRUE(m0.Send(0, loss0));
  ASSERT_TRUE(rig.WaitDelivery([](const Delivery& x) { return x.packet[0] == 0x69; }, &d));
  EXPECT_EQ(GetU32(d.packet, 32), 0xFF1u);
}

TEST_F(CombinedDevice, MaskStartIsSplitWithinTheRequest) {
  // A 32-byte start of combined channels 0 and 5; each member gets its own part.
  Bytes start = Header(0x11);
  std::fill(start.begin() + 8, start.begin() + 24, 2);
  start[8] = 1;
  start[8 + 5] = 1;
  ASSERT_EQ(rig.Send(start, 80), 0);
  Packet got0;
  Packet got1;
  ASSERT_TRUE(m0.WaitRequest([](const Packet& p) { return p.command() == 0x11; }, &got0));
  ASSERT_TRUE(m1.WaitRequest([](const Packet& p) { return p.command() == 0x11; }, &got1));
  EXPECT_EQ(got0.U8(8), 1);
  EXPECT_EQ(got0.U8(9), 2);
  EXPECT_EQ(got1.U8(8), 2);
  EXPECT_EQ(got1.U8(9), 1);
}

// Members of 12 channels each: member 1's channels lie at request bytes 20 and beyond,
// and its channels 4..11 would be read from behind the 16 channel bytes.
TEST(EnrolleeRouting, MaskSplitNeverReadsPastTheChannelBytes) {
  PluginRig rig({{"W0", 12}, {"W1", 12}});
  SimDevice w0("W0", 12, rig.port());
  SimDevice w1("W1", 12, rig.port());
  ASSERT_TRUE(w0.Start());
  ASSERT_TRUE(w1.Start());
  ASSERT_TRUE(w0.WaitOnline());
  ASSERT_TRUE(w1.WaitOnline());
  Bytes start = Header(0x11);
  std::fill(start.begin() + 8, start.begin() + 24, 2);
  start[8 + 13] = 1;         // combined channel 13 = member 1, channel 1
  start[24] = start[25] = 1;  // header bytes behind the channel bytes
  ASSERT_EQ(rig.Send(start, 81), 0);
  Packet got;
  ASSERT_TRUE(w1.WaitRequest([](const Packet& p) { return p.command() == 0x11; }, &got));
  EXPECT_EQ(got.U8(9), 1);
  for (int channel = 2; channel < 16; ++channel) {
    EXPECT_EQ(got.U8(8 + channel), 2) << "channel " << channel;
  }
}

}  // namespace
}  // namespace tavix::enrollee::test
