// The login road's reads: configuration blocks at their sizes, state 0x101, channel names,
// and configuration get and set by command number.
#include <cstring>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "tests/sdk/netsdk/NetSdkFixture.h"

namespace tavix::netsdk::test {
namespace {

using devproto::ReadU32;

// Drives the SDK's configuration calls over a login to the simulated device and compares what
// arrives with what the device holds. Blocks are read at their exact sizes and again one byte
// short, names and records are written and read back, and bad arguments are followed by a look at
// NetSdk_GetLastError. Device state that a test changes through server_ is set before Login. The
// last test shares one login among threads to show that replies reach the request they belong to.
TEST_F(NetSdkTest, LoginRoadBlocksArriveAtTheirSizes) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  struct Case {
    int32_t block;
    uint32_t size;
    int32_t waitMs;
    std::function<void(const std::vector<uint8_t>&)> check;
  };
  const std::vector<Case> cases = {
      {3, 256, 1000, [](const auto& b) { EXPECT_EQ(b[0], 0); }},
      {4, 3076, 1000, [](const auto& b) {
         EXPECT_EQ(ReadU32(&b[0]), 2u);  // disks
         EXPECT_EQ(ReadU32(&b[4]), 1000000u);
         EXPECT_EQ(ReadU32(&b[8]), 500000u);
       }},
      {8, 4, 1000, [](const auto& b) { EXPECT_EQ(ReadU32(&b[0]), 5u); }},
      {9, 4932, 3000, [](const auto& b) {
         EXPECT_EQ(ReadU32(&b[0]), 2u);
         EXPECT_EQ(ReadU32(&b[4]), 2u);       // G.711 A-law
         // The first word is the count and the formats follow in records of 76 bytes, so the
         // second format starts at 4 + 76 = 80.
         EXPECT_EQ(ReadU32(&b[4 + 76]), 4u);  // G.711 µ-law
       }},
      {10, 3076, 1000, [](const auto& b) { EXPECT_EQ(ReadU32(&b[0]), 2u); }},
      {15, 1004, 5000, [](const auto& b) { EXPECT_STREQ(reinterpret_cast<const char*>(&b[88]), "2.4.1 build 7"); }},
      {17, 280, 3000, [](const auto& b) { EXPECT_EQ(ReadU32(&b[12]), 0x17u); }},  // three streams, snapshots
      {28, 131080, 1000, [](const auto& b) {  // several fragments
         // The size is 8 + 2 x 1024 x 64 = 131080: two words, then two runs of 1024 texts of 64
         // bytes. The texts checked below are the second of the first run and the first of the
         // second run.
         EXPECT_EQ(ReadU32(&b[0]), 2u);
         EXPECT_EQ(ReadU32(&b[4]), 1u);
         EXPECT_STREQ(reinterpret_cast<const char*>(&b[8 + 64]), "Withdrawal");
         EXPECT_STREQ(reinterpret_cast<const char*>(&b[8 + 1024 * 64]), "Card retained");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("block " + std::to_string(c.block));
    // The filler keeps a check from passing on bytes that were not written; the zero expected in
    // block 3 would pass by itself in a cleared buffer.
    std::vector<uint8_t> buffer(c.size, 0xAB);
    uint32_t length = 0;
    ASSERT_EQ(NetSdk_GetDevConfig(login, c.block, buffer.data(), c.size, &length, c.waitMs), 1);
    EXPECT_EQ(length, c.size);
    c.check(buffer);
    // One byte short: refused, with the size it needs.
    length = 0;
    EXPECT_EQ(NetSdk_GetDevConfig(login, c.block, buffer.data(), c.size - 1, &length, c.waitMs), 0);
    EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BUFFER_SMALL);
    // The failed call still reports the full size, so a caller can allocate that much and ask
    // again.
    EXPECT_EQ(length, c.size);
  }
  // The length pointer may be null. The temporary vector lives until the end of the full
  // expression, so the buffer is valid during the call.
  EXPECT_EQ(NetSdk_QueryRecordState(login, std::vector<uint8_t>(256).data(), 256, nullptr, 3000), 1);
}

TEST_F(NetSdkTest, MultiPictureStateIsThreeWords) {
  server_->SetMultiPicture({1, 9, 16});
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  uint8_t buffer[12] = {};
  uint32_t length = 0;
  // The buffer is exactly three words of 4 bytes, the smallest that can hold the state.
  ASSERT_EQ(NetSdk_QueryDevState(login, 0x101, buffer, sizeof buffer, &length, 1000), 1);
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(ReadU32(buffer), 1u);
  EXPECT_EQ(ReadU32(buffer + 4), 9u);
  EXPECT_EQ(ReadU32(buffer + 8), 16u);
  // An unknown state number fails with an error of its own, although the buffer is large enough.
  EXPECT_EQ(NetSdk_QueryDevState(login, 999, buffer, sizeof buffer, &length, 1000), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NOT_SUPPORTED);
}

TEST_F(NetSdkTest, ChannelNamesComeAsThirtyTwoByteEntries) {
  server_->SetChannelNames({"Gate", "Yard", "", "Tür"});
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  struct Case {
    uint32_t size;
    int32_t count;
  };
  // The count is the number of whole 32-byte entries that fit: 64 bytes take two of the four
  // names, and 31 bytes take none. A short buffer is still a success here, unlike the block reads
  // above.
  for (const Case& c : std::vector<Case>{{8192, 4}, {64, 2}, {31, 0}}) {
    SCOPED_TRACE(c.size);
    std::vector<uint8_t> buffer(8192, 0xFF);
    int32_t count = -1;
    ASSERT_EQ(NetSdk_QueryChannelNames(login, buffer.data(), c.size, &count, 1000), 1);
    EXPECT_EQ(count, c.count);
    const char* expected[] = {"Gate", "Yard", "", "Tür"};
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_STREQ(reinterpret_cast<const char*>(&buffer[i * 32]), expected[i]);
      EXPECT_EQ(buffer[i * 32 + 31], 0);  // zero-padded entry
    }
    // The first byte after the last entry, at 4 x 32 = 128, 2 x 32 = 64 or 0, must still hold the
    // filler.
    EXPECT_EQ(buffer[c.count * 32], 0xFF);  // nothing written past the names
  }

  // 4096 bytes are 128 entries. Four are filled, and the empty ones after them must not come back
  // as names. The zeros also pad each name to its 32 bytes.
  std::vector<uint8_t> names(4096, 0);
  std::strcpy(reinterpret_cast<char*>(&names[0]), "North");
  std::strcpy(reinterpret_cast<char*>(&names[32]), "South");
  std::strcpy(reinterpret_cast<char*>(&names[64]), "East");
  std::strcpy(reinterpret_cast<char*>(&names[96]), "West");
  ASSERT_EQ(NetSdk_SetChannelNames(login, names.data(), 4096), 1);
  EXPECT_EQ(server_->channelNames(), (std::vector<std::string>{"North", "South", "East", "West"}));
}

TEST_F(NetSdkTest, ConfigurationByCommandNumberRoundTrips) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  struct Case {
    const char* name;
    int32_t command;
    int32_t channel;
    size_t size;
  };
  const std::vector<Case> cases = {
      {"one channel", 127, 2, 180},
      {"every channel", 125, -1, 1180 * 4},
      {"several fragments", 5, 0, 70000},
      {"empty record", 400, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> record(c.size);
    // The pattern repeats after 256 bytes and shifts with the command number, so a lost byte or
    // another command's record shows up in the comparison.
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7 + c.command);
    // data() may be null for the empty record, so the call has to accept that together with size
    // 0.
    ASSERT_EQ(NetSdk_SetChannelConfig(login, c.command, c.channel, record.data(), static_cast<uint32_t>(c.size), 3000), 1);
    // One spare byte keeps the buffer non-empty for the empty record and makes the returned length
    // differ from the buffer size.
    std::vector<uint8_t> back(c.size + 1, 0);
    // Starting at 99 proves that the call writes the length, even when the right answer is 0.
    uint32_t length = 99;
    ASSERT_EQ(NetSdk_GetChannelConfig(login, c.command, c.channel, back.data(), static_cast<uint32_t>(back.size()),
                                      &length, 3000),
              1);
    EXPECT_EQ(length, c.size);
    back.resize(length);
    EXPECT_EQ(back, record);
  }
  // The same command on another channel is another record.
  uint8_t small[16];
  uint32_t length = 0;
  // The loop stored command 127 for channel 2, so channel 3 has nothing to return.
  EXPECT_EQ(NetSdk_GetChannelConfig(login, 127, 3, small, sizeof small, &length, 1000), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_NO_DATA);
  // A record keeps its size.
  std::vector<uint8_t> other(181, 1);
  // The record was stored with 180 bytes; 181 is refused although the command and channel are
  // known.
  EXPECT_EQ(NetSdk_SetChannelConfig(login, 127, 2, other.data(), 181, 1000), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  // Channels the protocol cannot name are refused before anything is sent.
  EXPECT_EQ(NetSdk_GetChannelConfig(login, 127, -5, small, sizeof small, &length, 1000), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
  // The command number has a limit as well: channel 0 is fine here, and 70000 is what gets
  // refused.
  EXPECT_EQ(NetSdk_GetChannelConfig(login, 70000, 0, small, sizeof small, &length, 1000), 0);
  EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_BAD_ARGUMENT);
}

TEST_F(NetSdkTest, RequestsFromManyThreadsGetTheirOwnReplies) {
  const int32_t login = Login();
  ASSERT_GT(login, 0);
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        // Neighbouring threads ask for different blocks in the same round, so the two kinds of
        // request are mixed on one login.
        const bool even = (t + i) % 2 == 0;
        std::vector<uint8_t> buffer(1004);
        uint32_t length = 0;
        // Both blocks fit in 1004 bytes, and their lengths, 1004 and 280, tell them apart. A reply
        // handed to the wrong thread would therefore not be counted.
        if (NetSdk_GetDevConfig(login, even ? 15 : 17, buffer.data(), 1004, &length, 5000) == 1 &&
            length == (even ? 1004u : 280u)) {
          ++good;
        }
      }
    });
  }
  // The threads use locals by reference, so they must end before the total is read and before the
  // locals go away.
  for (auto& thread : threads) thread.join();
  // 8 threads x 20 requests = 160, so a single failed or swapped reply fails the test.
  EXPECT_EQ(good.load(), 160);
}

}  // namespace
}  // namespace tavix::netsdk::test
