// A combined device answers the channel names and the three channel tables as a whole,
// and splits the matching set requests between its members.
#include <gtest/gtest.h>

#include "tests/libs/enrollee/EnrolleeRig.h"

namespace tavix::enrollee::test {
namespace {

SimDevice::Responder NamesAnswer(const std::string& names) {
  return [names](const Packet& request) -> std::vector<Packet> {
    if (request.command() != 0xA8) return {};
    Packet reply(0xB8);
    reply.SetU8(8, 1);
    reply.SetBody(reinterpret_cast<const uint8_t*>(names.data()), names.size());
    return {reply};
  };
}

// Answers a table query (byte 16 = kind) with `records` records of `size` bytes whose
// bytes are first + record number; byte 12 of each record is 0xE0 + record number.
SimDevice::Responder TableAnswer(uint8_t kind, size_t size, size_t records, uint8_t first) {
  return [=](const Packet& request) -> std::vector<Packet> {
    if (request.command() != 0xA3 || request.U8(16) != kind) return {};
    Packet reply(0xB3);
    reply.SetU8(16, kind);
    std::vector<uint8_t> body(size * records, 0);
    for (size_t r = 0; r < records; ++r) {
      std::fill(body.begin() + static_cast<long>(r * size), body.begin() + static_cast<long>((r + 1) * size),
                static_cast<uint8_t>(first + r));
      if (size == 16) body[r * size + 12] = static_cast<uint8_t>(0xE0 + r);
    }
    reply.SetBody(body);
    return {reply};
  };
}

class TwoMembers : public ::testing::Test {
 protected:
  void Start(bool second = true) {
    ASSERT_TRUE(n0.Start());
    ASSERT_TRUE(n0.WaitOnline());
    if (!second) return;
    ASSERT_TRUE(n1.Start());
    ASSERT_TRUE(n1.WaitOnline());
    ASSERT_TRUE(rig.WaitStates({0, 1, 0, 1}));
  }
  Bytes Merged(const Bytes& query, uint8_t answerCode) {
    EXPECT_EQ(rig.Send(query, 33, 0), 0);
    Delivery d;
    EXPECT_TRUE(rig.WaitDelivery([&](const Delivery& x) { return x.packet[0] == answerCode; }, &d));
    EXPECT_EQ(d.targets.size(), 1u);
    if (!d.targets.empty()) {
      EXPECT_EQ(d.targets[0].linkId, 33u);
      EXPECT_EQ(d.targets[0].subId, 0u);
    }
    return d.packet;
  }

  PluginRig rig{{{"N0", 2}, {"N1", 2}}};
  SimDevice n0{"N0", 2, rig.port()};
  SimDevice n1{"N1", 2, rig.port()};
};

Bytes NamesQuery() {
  Bytes q = Header(0xA8);
  q[8] = 1;
  return q;
}

TEST_F(TwoMembers, ChannelNamesAreMergedInCombinedOrder) {
  n0.SetResponder(NamesAnswer("a&&b"));
  n1.SetResponder(NamesAnswer("c&&d&&extra"));  // more names than channels: the extra is ignored
  Start();
  EXPECT_EQ(Merged(NamesQuery(), 0xB8), LoadGolden("names_merged.hex"));
}

TEST_F(TwoMembers, OfflineMemberGivesEmptyNames) {
  n0.SetResponder(NamesAnswer("a&&b"));
  Start(false);
  const Bytes merged = Merged(NamesQuery(), 0xB8);
  EXPECT_EQ(std::string(merged.begin() + 32, merged.end()), "a&&b&&&&");
  EXPECT_EQ(GetU32(merged, 4), 8u);
}

TEST_F(TwoMembers, ChannelTablesAreMergedRecordByRecord) {
  struct Case {
    uint8_t kind;
    size_t size;
  };
  for (const Case& c : std::vector<Case>{{127, 180}, {126, 40}, {123, 16}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    n0.SetResponder(TableAnswer(c.kind, c.size, 16, 0x10));
    n1.SetResponder(TableAnswer(c.kind, c.size, 16, 0x20));
    if (c.kind == 127) Start();
    rig.ClearDeliveries();
    Bytes query = Header(0xA3);
    query[16] = c.kind;
    const Bytes merged = Merged(query, 0xB3);
    ASSERT_EQ(merged.size(), 32 + 16 * c.size);
    const uint8_t expected[] = {0x10, 0x11, 0x20, 0x21, 0x14};  // records 0..3 merged, 4 as answered
    for (size_t r = 0; r < 5; ++r) {
      const size_t at = 32 + r * c.size;
      // Which member answered last decides the untouched records (0x14 or 0x24).
      if (r == 4) {
        EXPECT_EQ(merged[at] & 0x0F, 0x04);
        continue;
      }
      EXPECT_EQ(merged[at], expected[r]) << "record " << r;
      if (c.size == 16) {
        EXPECT_EQ(merged[at + 12], 0xE0 + r) << "byte 12 stays with its position";
      }
    }
  }
}

TEST_F(TwoMembers, ChannelNameSetIsSplitBetweenMembers) {
  Start();
  ASSERT_EQ(rig.Send(WithBody(Header(0xC6), "n0&&n1&&n2&&n3"), 34), 0);
  Packet got1;
  ASSERT_TRUE(n1.WaitRequest([](const Packet& p) { return p.command() == 0xC6; }, &got1));
  EXPECT_EQ(got1.Serialize(), LoadGolden("names_member1.hex"));
  Packet got0;
  ASSERT_TRUE(n0.WaitRequest([](const Packet& p) { return p.command() == 0xC6; }, &got0));
  EXPECT_EQ(std::string(got0.body().begin(), got0.body().end()), "n0&&n1");
}

TEST_F(TwoMembers, ChannelTableSetIsSplitBetweenMembers) {
  Start();
  Bytes set = Header(0xC1);
  set[16] = 123;
  set.resize(32 + 256, 0);
  PutU32(set, 4, 256);
  for (size_t r = 0; r < 16; ++r) {
    std::fill(set.begin() + static_cast<long>(32 + r * 16), set.begin() + static_cast<long>(32 + (r + 1) * 16),
              static_cast<uint8_t>(r));
    set[32 + r * 16 + 12] = static_cast<uint8_t>(0xE0 + r);
  }
  ASSERT_EQ(rig.Send(set, 35), 0);
  Packet got;
  ASSERT_TRUE(n1.WaitRequest([](const Packet& p) { return p.command() == 0xC1; }, &got));
  const Bytes bytes = got.Serialize();
  ASSERT_EQ(bytes.size(), 32u + 256u);
  EXPECT_EQ(bytes[32], 2);        // record 2 moved to the front
  EXPECT_EQ(bytes[32 + 16], 3);   // then record 3
  EXPECT_EQ(bytes[32 + 12], 0xE0);  // byte 12 stays with the table position
  EXPECT_EQ(bytes[32 + 32], 2);   // records behind stay as they were

  // A body too short for its table: each member gets the bare header.
  Bytes shortSet = Header(0xC1);
  shortSet[16] = 127;
  shortSet = WithBody(shortSet, std::string(100, 'x'));
  ASSERT_EQ(rig.Send(shortSet, 35), 0);
  ASSERT_TRUE(n0.WaitRequest([](const Packet& p) { return p.command() == 0xC1 && p.U8(16) == 127; }, &got));
  EXPECT_EQ(got.Serialize().size(), 32u);
}

}  // namespace
}  // namespace tavix::enrollee::test
