// The receive path of the message driver and the packet service, driven message by
// message as the sync thread hands them on.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Internal to the library: their sources are compiled in here (with their own state).
#include "libs/qbx/Epd.cpp"        // NOLINT
#include "libs/qbx/Memory.cpp"     // NOLINT
#include "libs/qbx/RpcDriver.cpp"  // NOLINT

namespace tavix::qbx::test {
namespace {

constexpr int kDsp = 7;  // a driver of its own, never set up
constexpr uint32_t kEpdi = Fourcc("EPDI");

struct Seen {
  int fails = 0;
  int calls = 0;
  uint32_t bytes = 0;
};

void CatchAll(void* user, uint32_t* words, uint8_t*, uint32_t) {
  if (words[0] == kCodeFail) ++static_cast<Seen*>(user)->fails;
}

void Echo(void* user, uint32_t*, uint8_t* payload, uint32_t bytes) {
  auto* seen = static_cast<Seen*>(user);
  ++seen->calls;
  seen->bytes = bytes;
  for (uint32_t i = 0; i < bytes; ++i) payload[i] = static_cast<uint8_t>(0xA0 + i);
}

int g_consumed = 0;
void Consume(void*) { ++g_consumed; }

class ReceivePath : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    epd_init(kDsp);
    rpc_register_dispatcher2(kDsp, 0, CatchAll, &seen);
    rpc_register_dispatcher2(kDsp, Fourcc("ECHO"), Echo, &seen);
  }
  void SetUp() override {
    seen = Seen{};
    area.assign(4096, 0);
  }
  void Dispatch(uint32_t code, uint32_t op, uint32_t value, uint32_t announced) {
    uint32_t message[6] = {kReplyHigh | announced, code, op, value, 0, 0};
    rpc_dispatch_for_test(kDsp, message, area.data(), static_cast<uint32_t>(area.size()));
  }
  uint32_t* Words() { return reinterpret_cast<uint32_t*>(area.data()); }
  static Seen seen;
  std::vector<uint8_t> area;
};
Seen ReceivePath::seen;

TEST_F(ReceivePath, PayloadsAreReadInWholeWordsAndWrittenBack) {
  std::memset(area.data(), 0x11, 16);
  Dispatch(Fourcc("ECHO"), 0, 0, 5);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.bytes, 8u);  // 5 rounded up
  EXPECT_EQ(area[7], 0xA7);
  EXPECT_EQ(area[8], 0x11);   // nothing beyond
  Dispatch(Fourcc("ECHO"), 0, 0, 0);
  EXPECT_EQ(seen.bytes, 0u);
  EXPECT_EQ(area[0], 0xA0);   // the empty payload copied nothing
  // Over the area: refused, not handed on, and the DSP is given up.
  Dispatch(Fourcc("ECHO"), 0, 0, 4100);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(seen.fails, 1);
  // Not a message of ours, or a keep-alive: nothing is read.
  uint32_t foreign[6] = {0x12340004, Fourcc("ECHO"), 0, 0, 0, 0};
  rpc_dispatch_for_test(kDsp, foreign, area.data(), 4096);
  Dispatch(kCodeAliv, 0, 0, 8);
  EXPECT_EQ(seen.calls, 2);
}

TEST_F(ReceivePath, SlotRequestsAndReports) {
  // Without an endpoint: no slot, and the marker.
  Words()[0] = 0;
  Words()[1] = 0x1234;
  Dispatch(kEpdi, Fourcc("DMAE"), 0, 60);
  EXPECT_EQ(Words()[1], 0u);
  EXPECT_EQ(Words()[2], 0u);
  EXPECT_EQ(Words()[3], kGrantMarker);
  std::vector<uint8_t> memory(2 * 4096, 0);
  EpdReceiveConfig config;
  config.firstName = "playback-ps-1";
  config.slotCount = 2;
  config.consumer = Consume;
  config.region = DmaPiece{memory.data(), 0xC0000000u, static_cast<uint32_t>(memory.size())};
  EpdReceiveEndpoint endpoint(kDsp, config);
  std::memset(area.data(), 0, 64);
  Words()[0] = endpoint.Token();
  Dispatch(kEpdi, Fourcc("DMAE"), 0, 60);
  uint32_t slot = Words()[1];
  EXPECT_EQ(slot, 0xC0000000u);
  EXPECT_EQ(Words()[2], 4096u);
  EXPECT_EQ(Words()[3], kGrantMarker);
  // The DSP reports it filled.
  uint32_t report[15] = {endpoint.Token(), slot, 0, 1000, 0, 0, 1, 0x60000000u, 32u << 16 | 20u};
  std::memcpy(area.data(), report, sizeof report);
  g_consumed = 0;
  Dispatch(kEpdi, Fourcc("DMAE"), 0, 60);
  EXPECT_EQ(g_consumed, 1);
  EXPECT_EQ(Words()[1], 0xC0001000u);  // the next free slot
  EpdSlot filled;
  ASSERT_EQ(endpoint.TakeFilled(&filled), 0);
  EXPECT_EQ(filled.host, memory.data());
  EXPECT_EQ(filled.length, 1000u);
  EXPECT_EQ(filled.extra[2], 32u << 16 | 20u);
  EXPECT_EQ(endpoint.TakeFilled(&filled), 3);
  // A slot that is not the endpoint's, or longer than a slot: refused, the DSP given up.
  int fails = seen.fails;
  for (uint32_t bad : {0x10u, 0xC0000004u}) {
    uint32_t wrong[15] = {endpoint.Token(), bad, 0, 100};
    std::memcpy(area.data(), wrong, sizeof wrong);
    Dispatch(kEpdi, Fourcc("DMAE"), 0, 60);
    EXPECT_EQ(Words()[3], 0u);
  }
  uint32_t tooLong[15] = {endpoint.Token(), 0xC0001000u, 0, 5000};
  std::memcpy(area.data(), tooLong, sizeof tooLong);
  Dispatch(kEpdi, Fourcc("DMAE"), 0, 60);
  EXPECT_EQ(seen.fails, fails + 3);
  EXPECT_EQ(endpoint.TakeFilled(&filled), 3);
  // The DSP asks for the endpoint by name.
  std::memset(area.data(), 0, 128);
  std::memcpy(area.data(), "playback-ps-1", 13);
  Dispatch(kEpdi, Fourcc("ERCT"), 0, 128);
  EXPECT_EQ(Words()[0], endpoint.Token());
  EXPECT_EQ(Words()[1], static_cast<uint32_t>(kDsp));
}

TEST_F(ReceivePath, RemoteIdsFollowTheDspsAnnouncements) {
  EpdSendConfig config;
  config.name = "playback-channel-1";
  EpdSendEndpoint endpoint(kDsp, config);
  std::memset(area.data(), 0, 32);
  std::memcpy(area.data(), "nobody", 6);
  Dispatch(kEpdi, Fourcc("RCCT"), 0, 32);
  EXPECT_EQ(endpoint.RemoteId(), 0u);
  std::memset(area.data(), 0, 32);
  std::memcpy(area.data(), "playback-channel-1", 18);
  Dispatch(kEpdi, Fourcc("RCCT"), 9, 32);
  EXPECT_EQ(endpoint.RemoteId(), 9u);
  Dispatch(kEpdi, Fourcc("RCCV"), 5, 32);  // the other direction: not this endpoint
  EXPECT_EQ(endpoint.RemoteId(), 9u);
  Dispatch(kEpdi, Fourcc("RCDR"), 0, 32);
  EXPECT_EQ(endpoint.RemoteId(), 0u);
  // A put without a remote id gets no grant.
  EpdPacket packet;
  packet.length = 100;
  EXPECT_EQ(endpoint.Put(packet), 6);
  EXPECT_EQ(endpoint.Query(), 0);
}

}  // namespace
}  // namespace tavix::qbx::test
