// The network decoder operations against devsim's decoder role: the demonstration set with
// two decoders (16 decode channels on 4 TV outputs, 2 on 2) on loopback, on a clock the
// test moves. Records are checked at their sizes and named bytes; pictures of the TV
// outputs are saved under artefacts/nvd/.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/DecoderPackets.h"
#include "sdk/devproto/DecoderRecords.h"
#include "sdk/devproto/NotifyPackets.h"
#include "sdk/devproto/WireText.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/CommandLine.h"
#include "sim/devsim/DemoSet.h"
#include "tests/sdk/netsdk/ScriptedDevice.h"
#include "tests/support/Artefacts.h"
#include "tests/support/NetSdkRecorder.h"

namespace tavix::netsdk::test {
namespace {

namespace nvd = devproto::nvd;
using devsim::DecoderRole;
using tavix::test::Recorder;

// Sends decoder operations through the SDK and checks their effect twice: in the records the SDK
// reads back, and in the simulator's own DecoderRole, whose snapshots show what a TV output
// displays. Tours follow clock_, which moves only through Advance, so their steps can be checked
// to the millisecond. Connecting, decoding and losing a stream take real time and are polled up to
// kDecoderWaitMs. Messages from the SDK go through OnMessage into recorder_, where the capacity
// test looks for them.
constexpr int kDecoderWaitMs = tavix::test::kDeviceWaitMs;
// The demonstration set supplies four devices, so the two decoders that SetUp appends get indexes
// 4 and 5. The check for six devices there guards these numbers.
constexpr size_t kBigDecoder = 4;    // nvd:16:4 in the set
constexpr size_t kSmallDecoder = 5;  // nvd:2:2

int32_t OnMessage(int32_t command, int32_t login, const uint8_t* buffer, uint32_t length, const char*, int32_t,
                  intptr_t user) {
  // The user value is the Recorder's address. The bytes are copied into the message, so the record
  // does not depend on the SDK's buffer after the return.
  reinterpret_cast<Recorder*>(user)->AddMessage(
      {command, login, std::vector<uint8_t>(buffer, buffer + length), "", 0, std::this_thread::get_id()});
  return 1;
}

// Starts the six devices and logs in to both decoders before each test. Its helpers build entries
// that point a decoder at another device of the same set, so the pictures come from cameras
// simulated in this process.
class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<devsim::DemoDevice> devices = devsim::DemoSet::DemonstrationDevices();
    std::string error;
    for (auto& d : devsim::DevicesFromText("nvd:16:4,nvd:2:2", &error)) devices.push_back(std::move(d));
    ASSERT_EQ(devices.size(), 6u) << error;
    // One password for the whole set lets Login and EntryFor use the same credentials for any
    // device.
    for (auto& d : devices) d.profile.password = "demo";
    devsim::DemoSet::Settings settings;
    // The decoder's time comes from the test. The value is atomic, so reading it on another thread
    // while Advance changes it is well defined.
    settings.decoderClockMs = [this] { return clock_.load(); };
    set_ = std::make_unique<devsim::DemoSet>(settings, std::move(devices));
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    // The callback is set before the logins, so it is in place for whatever arrives once they
    // succeed.
    ASSERT_EQ(NetSdk_SetMessageCallback(&OnMessage, reinterpret_cast<intptr_t>(&recorder_)), 1);
    // The devices must be running before the logins below ask for their ports.
    ASSERT_TRUE(set_->Start());
    big_ = Login(kBigDecoder);
    small_ = Login(kSmallDecoder);
    ASSERT_GT(big_, 0);
    ASSERT_GT(small_, 0);
  }
  void TearDown() override {
    set_->Stop();
    NetSdk_Cleanup();
  }

  int32_t Login(size_t device) {
    int32_t error = 0;
    // The error code is dropped; callers check that the returned login is above 0.
    return NetSdk_Login("127.0.0.1", set_->server(device).port(), "admin", "demo", nullptr, &error);
  }
  DecoderRole& Role(size_t device) { return *set_->server(device).decoder(); }
  void Advance(int64_t ms) { clock_ += ms; }

  // An entry naming channel `channel` (from 0) of demo device `device` (0-based in the set).
  nvd::DecodeChannelEntry EntryFor(size_t device, int channel, const std::string& address = "127.0.0.1") {
    // Value-initialised, so fields not set here are zero.
    nvd::DecodeChannelEntry e{};
    devproto::WriteFixedText(reinterpret_cast<uint8_t*>(e.address), sizeof e.address, address);
    e.port = set_->server(device).port();
    e.enable = 1;
    devproto::WriteFixedText(reinterpret_cast<uint8_t*>(e.user), sizeof e.user, "admin");
    devproto::WriteFixedText(reinterpret_cast<uint8_t*>(e.password), sizeof e.password, "demo");
    e.channel = channel;
    return e;
  }

  // Waits (bounded) until a pane of the output shows decoded pictures.
  DecoderRole::Picture WaitDecoded(size_t device, int output, size_t pane) {
    DecoderRole::Picture picture;
    // Steps of 20 ms add up to about kDecoderWaitMs.
    for (int i = 0; i < kDecoderWaitMs / 20; ++i) {
      picture = Role(device).Snapshot(output);
      // The pane index is checked first because a layout may have fewer panes. More than two
      // frames are required, so one early picture is not taken for a running stream.
      if (pane < picture.panes.size() && picture.panes[pane].state == nvd::kChannelDecoding &&
          picture.panes[pane].frames > 2) {
        return picture;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On a timeout this is the last snapshot taken, so the caller still has to check the pane's
    // state or frame count.
    return picture;
  }

  static std::string Save(DecoderRole& role, int output, const std::string& name) {
    const std::string path = (tavix::test::ArtefactFolder("nvd") / (name + ".png")).string();
    std::string error;
    // A failed write marks the test as failed but does not stop it.
    EXPECT_TRUE(role.WritePng(output, path, &error)) << error;
    return path;
  }

  // Distinct colours inside a pane, its label bar left out: a camera picture has many.
  static size_t Colours(const DecoderRole::Picture& p, const DecoderRole::Pane& pane) {
    std::set<uint32_t> colours;
    // The top 30 and bottom 40 rows are skipped and every third pixel in both directions is
    // sampled. A pane 576 high starting at 0 is read from row 30 to row 534.
    for (int y = pane.y + 30; y < pane.y + pane.height - 40; y += 3) {
      for (int x = pane.x; x < pane.x + pane.width; x += 3) {
        // Three bytes per pixel, row after row: the index is (y x width + x) x 3.
        const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
        colours.insert(static_cast<uint32_t>(px[0]) << 16 | px[1] << 8 | px[2]);
      }
    }
    return colours.size();
  }

  std::atomic<int64_t> clock_{5'000'000};
  Recorder recorder_;
  // Declared after clock_ and recorder_, so it is destroyed before them; its clock function reads
  // clock_ through this.
  std::unique_ptr<devsim::DemoSet> set_;
  int32_t big_ = 0;
  int32_t small_ = 0;
};

TEST_F(DecoderTest, RecordsHaveTheirSizesAndNamedBytes) {
  struct Case {
    int32_t login;
    int32_t outputs, channels;
  };
  for (const Case& c : {Case{big_, 4, 16}, Case{small_, 2, 2}}) {
    SCOPED_TRACE(c.outputs);
    uint8_t info[168] = {};
    ASSERT_EQ(NetSdk_QueryDecoderInfo(c.login, info, 3000), 1);
    EXPECT_EQ(static_cast<int32_t>(devproto::ReadU32(info + 64)), c.outputs);
    EXPECT_EQ(static_cast<int32_t>(devproto::ReadU32(info + 68)), c.channels);

    // The filler differs from both bytes checked below, so they must have been written by the
    // call.
    std::vector<uint8_t> config(7956, 0xEE);
    uint32_t length = 0;
    ASSERT_EQ(NetSdk_GetChannelConfig(c.login, 64, -1, config.data(), 7956, &length, 2000), 1);
    EXPECT_EQ(length, 7956u);
    EXPECT_EQ(config[7941], 1);   // TV margins can be adjusted
    EXPECT_EQ(config[7942], 32);  // decode-tour capacity
    // Record 64 can be read but not written: sending back the very bytes just received is refused.
    EXPECT_EQ(NetSdk_SetChannelConfig(c.login, 64, -1, config.data(), 7956, 1000), 0);

    uint8_t tv[144] = {};
    length = 0;
    // The index counts from 0, so this asks for the last TV output; the decode tour below does the
    // same for the last channel.
    EXPECT_EQ(NetSdk_GetChannelConfig(c.login, 65, c.outputs - 1, tv, 144, &length, 500), 1);
    EXPECT_EQ(length, 144u);
    std::vector<uint8_t> tour(17668);
    EXPECT_EQ(NetSdk_GetChannelConfig(c.login, 69, c.channels - 1, tour.data(), 17668, &length, 1000), 1);
    EXPECT_EQ(length, 17668u);

    uint8_t state[3996] = {};
    ASSERT_EQ(NetSdk_Ordinal136(c.login, 0, state, 1000), 1);
    // 16 channels on 4 outputs: four panes; 2 on 2: decode channel k fills output k.
    const bool single = c.outputs == c.channels;
    // 16 channels on 4 outputs give 0 in this word and 2 on 2 give 1.
    EXPECT_EQ(static_cast<int32_t>(devproto::ReadU32(state + 8)), single ? 1 : 0);
    EXPECT_EQ(state[31], 0);
    uint8_t entry[248] = {};
    EXPECT_EQ(NetSdk_Ordinal147(c.login, c.channels - 1, entry, 1000), 1);
    uint8_t tourRecord[136];
    EXPECT_EQ(NetSdk_GetDecoderTour(c.login, c.outputs - 1, tourRecord, 1000), 1);
    // The record was not initialised, so the zero comes from the device: no tour has been set up
    // yet.
    EXPECT_EQ(devproto::ReadU32(tourRecord + 4), 0u);
  }
}

TEST_F(DecoderTest, RefusalsTable) {
  const auto far = EntryFor(0, 0, "10.1.2.3");
  uint8_t buffer[17668] = {};
  uint32_t length = 0;
  // One list serves several cases. Its first 2 or 3 entries go with pane counts that do not exist,
  // and all 4 go to the small decoder, which has no channel 2.
  const uint8_t channels[] = {0, 1, 2, 3};
  nvd::TvOutBlock margins{};
  margins.top = 101;
  struct Case {
    const char* what;
    std::function<int32_t()> call;
    // Most calls fail with 0. Adding a tour item and controlling a tour fail with -1, because 0 is
    // a success for them: the first item added gets slot 0.
    int32_t failure;
    int32_t error;
  };
  const Case cases[] = {
      {"decode channel past the last", [&] { return NetSdk_Ordinal147(big_, 16, buffer, 1000); }, 0, NETSDK_ERR_REFUSED},
      {"TV output past the last", [&] { return NetSdk_Ordinal136(small_, 2, buffer, 1000); }, 0, NETSDK_ERR_REFUSED},
      {"a source outside loopback",
       [&] {
         // The entry is copied because the call takes a writable buffer and far is const.
         std::memcpy(buffer, &far, sizeof far);
         return NetSdk_QueryDecodeChannel(big_, 0, buffer, 1000);
       },
       0, NETSDK_ERR_REFUSED},
      {"a layout of 3 panes", [&] { return NetSdk_Ordinal138(big_, 0, 1, 3, channels, 3, 0); }, 0,
       NETSDK_ERR_BAD_ARGUMENT},
      {"a layout naming channel 2 of 2", [&] { return NetSdk_Ordinal138(small_, 0, 1, 4, channels, 4, 0); }, 0,
       NETSDK_ERR_BAD_ARGUMENT},
      {"an item slot never added", [&] { return NetSdk_GetDecoderTourItem(big_, 0, 5, buffer, 1000); }, 0,
       NETSDK_ERR_NO_DATA},
      {"deleting a slot never added", [&] { return NetSdk_Ordinal141(big_, 0, 31, 1000); }, 0, NETSDK_ERR_NO_DATA},
      {"a tour item of 2 panes", [&] { return NetSdk_AddDecoderTourItem(big_, 0, 2, channels, 2, 1000); }, -1,
       NETSDK_ERR_BAD_ARGUMENT},
      {"starting an empty decode tour", [&] { return NetSdk_ControlDecoderTour(big_, 0, 1, 1000); }, -1,
       NETSDK_ERR_NO_DATA},
      {"a margin of 101",
       [&] { return NetSdk_SetChannelConfig(big_, 65, 0, &margins, sizeof margins, 500); }, 0, NETSDK_ERR_BAD_ARGUMENT},
      {"a TV block of 143 bytes", [&] { return NetSdk_SetChannelConfig(big_, 65, 0, buffer, 143, 500); }, 0,
       NETSDK_ERR_BAD_ARGUMENT},
      {"a decode tour over the capacity",
       [&] {
         // Earlier cases left their data in the shared buffer, so it is cleared before the count
         // is written. 33 is one more than the capacity of 32.
         std::memset(buffer, 0, sizeof buffer);
         devproto::WriteU32(buffer, 33);
         return NetSdk_SetChannelConfig(big_, 69, 0, buffer, 17668, 1000);
       },
       0, NETSDK_ERR_BAD_ARGUMENT},
      {"decoder operations on a recorder",
       [&] {
         int32_t error = 0;
         // Device 0 of the set accepts the login, so the failure comes from the kind of device and
         // not from the connection.
         const int32_t recorder = NetSdk_Login("127.0.0.1", set_->server(0).port(), "admin", "demo", nullptr, &error);
         return NetSdk_QueryDecoderInfo(recorder, buffer, 1000);
       },
       0, NETSDK_ERR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.failure) << c.what;
    // Read straight after the call, before another SDK call can replace the error.
    EXPECT_EQ(NetSdk_GetLastError(), c.error) << c.what;
  }
  // Every refusal left the links up.
  EXPECT_EQ(NetSdk_QueryDecoderInfo(big_, buffer, 1000), 1);
  (void)length;
}

TEST_F(DecoderTest, MalformedRepliesAreRefused) {
  // A device whose decoder replies break the layouts.
  std::atomic<int> variant{0};
  // The handler holds variant by reference, so variant is declared first and outlives the device.
  // Commands other than the decoder's get no reply from it.
  ScriptedDevice device([&](const devproto::Packet& request) -> std::vector<devproto::Packet> {
    if (request.command() != devproto::cmd::kDecoder) return {};
    devproto::Packet reply(devproto::cmd::kDecoder);
    // Bytes 8 to 23 are echoed from the request in all three variants, so what changes between
    // them is the body and the result code.
    for (size_t i = 8; i < 24; ++i) reply.SetU8(i, request.U8(i));
    switch (variant.load()) {
      case 0: reply.SetBody(std::vector<uint8_t>(167)); break;      // one byte short
      case 1: reply.SetBody(std::vector<uint8_t>(3996)); break;     // another record
      default:  // a refusal with a body
        reply.SetResult(devproto::ResultCode::Failed);
        reply.SetBody(std::vector<uint8_t>(8));
        break;
    }
    return {reply};
  });
  int32_t error = 0;
  const int32_t login = NetSdk_Login("127.0.0.1", device.port(), "admin", "demo", nullptr, &error);
  ASSERT_GT(login, 0);
  uint8_t info[168];
  for (int v = 0; v < 3; ++v) {
    variant = v;
    EXPECT_EQ(NetSdk_QueryDecoderInfo(login, info, 1000), 0) << v;
    // The third variant is a refusal, yet its unexpected body makes it malformed and not an
    // ordinary refused request.
    EXPECT_EQ(NetSdk_GetLastError(), NETSDK_ERR_MALFORMED) << v;
  }
  NetSdk_Logout(login);
}

TEST_F(DecoderTest, AppliedEntryShowsTheCameraInItsPane) {
  DecoderRole& role = Role(kBigDecoder);
  // Channel 2 of demo device 1001 on decode channel 2: output 0, pane 2.
  auto entry = EntryFor(0, 1);
  // The call applies the entry to decode channel 2 and also hands the entry back through the same
  // buffer.
  ASSERT_EQ(NetSdk_QueryDecodeChannel(big_, 2, &entry, 1000), 1);
  EXPECT_EQ(entry.enable, 1);
  nvd::DecodeChannelEntry read{};
  ASSERT_EQ(NetSdk_Ordinal147(big_, 2, &read, 1000), 1);
  EXPECT_EQ(std::memcmp(read.address, entry.address, 16), 0);
  EXPECT_EQ(read.channel, 1);

  // The entry counts camera channels from 0 and the label from 1, so channel 1 reads CH2.
  const std::string source = "127.0.0.1:" + std::to_string(set_->server(0).port()) + " CH2 MAIN";
  DecoderRole::Picture four = WaitDecoded(kBigDecoder, 0, 2);
  ASSERT_EQ(four.panes.size(), 4u);
  EXPECT_EQ(four.panes[2].decodeChannel, 2);
  EXPECT_EQ(four.panes[2].source, source);
  ASSERT_GT(four.panes[2].frames, 2u);
  // The count of colours separates a camera picture from a plain pane, which a frame counter alone
  // would not show.
  EXPECT_GT(Colours(four, four.panes[2]), 40u);
  EXPECT_EQ(four.panes[0].state, nvd::kChannelIdle);
  EXPECT_EQ(four.panes[2].x, 0);  // bottom left
  // Two rows of panes share 576 lines with a gap of 2: each is (576 - 2) / 2 = 287 high, so the
  // lower one starts at 287 + 2 = 289.
  EXPECT_EQ(four.panes[2].y, (576 - 2) / 2 + 2);
  Save(role, 0, "output0_pane2");
  uint8_t state[3996];
  ASSERT_EQ(NetSdk_Ordinal136(big_, 0, state, 1000), 1);
  EXPECT_EQ(state[34], 2);  // pane 2's channel
  // The panes' states are words from offset 36, so pane 2 is at 36 + 2 x 4 = 44.
  EXPECT_EQ(static_cast<int32_t>(devproto::ReadU32(state + 36 + 8)), nvd::kChannelDecoding);

  // One pane full screen: the camera fills the output.
  const uint8_t full[] = {2};
  // The layout changes while decode channel 2 keeps its source, so the same camera must show up in
  // the single pane.
  ASSERT_EQ(NetSdk_Ordinal138(big_, 0, 1, 1, full, 1, 0), 1);
  ASSERT_EQ(NetSdk_Ordinal136(big_, 0, state, 1000), 1);
  EXPECT_EQ(devproto::ReadU32(state + 8), 1u);
  // With one pane its channel is at byte 31, whereas the four-pane layout above had pane 2's
  // channel at byte 34.
  EXPECT_EQ(state[31], 2);
  DecoderRole::Picture one = WaitDecoded(kBigDecoder, 0, 0);
  ASSERT_EQ(one.panes.size(), 1u);
  EXPECT_EQ(one.panes[0].width, 704);
  EXPECT_EQ(one.panes[0].height, 576);
  EXPECT_EQ(one.panes[0].source, source);
  EXPECT_GT(Colours(one, one.panes[0]), 40u);
  Save(role, 0, "output0_full");

  // TV margins move the picture: the pane starts at the left and top margins.
  nvd::TvOutBlock tv{};
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetChannelConfig(big_, 65, 0, &tv, sizeof tv, &length, 500), 1);
  tv.top = 40, tv.bottom = 10, tv.left = 60, tv.right = 20;
  // A byte outside the margins is set too, so the comparison below shows that the block is stored
  // whole and not just its known fields.
  tv.further[5] = 0x5A;
  ASSERT_EQ(NetSdk_SetChannelConfig(big_, 65, 0, &tv, sizeof tv, 500), 1);
  nvd::TvOutBlock back{};
  ASSERT_EQ(NetSdk_GetChannelConfig(big_, 65, 0, &back, sizeof back, &length, 500), 1);
  EXPECT_EQ(std::memcmp(&back, &tv, sizeof tv), 0);
  DecoderRole::Picture moved = role.Snapshot(0);
  EXPECT_EQ(moved.panes[0].x, 60);
  EXPECT_EQ(moved.panes[0].y, 40);
  // Left and right margins take 60 + 20 = 80 from the width, leaving 624; top and bottom take 40 +
  // 10 = 50 from the height, leaving 526.
  EXPECT_EQ(moved.panes[0].width, 704 - 80);
  EXPECT_EQ(moved.panes[0].height, 576 - 50);
  Save(role, 0, "output0_margins");

  // All zero stops the channel.
  nvd::DecodeChannelEntry stop{};
  ASSERT_EQ(NetSdk_QueryDecodeChannel(big_, 2, &stop, 1000), 1);
  EXPECT_EQ(role.Snapshot(0).panes[0].state, nvd::kChannelIdle);
  // The count covers the whole decoder, so the stopped channel has not left a source behind.
  EXPECT_EQ(role.decodingSources(), 0);
}

TEST_F(DecoderTest, FailingSourceShowsNoSignalAndIsCounted) {
  DecoderRole& role = Role(kSmallDecoder);
  auto entry = EntryFor(0, 0);
  entry.port = 1;  // nothing listens there
  // Applying the entry succeeds although the source cannot be reached; the failure appears later
  // as the channel's state.
  ASSERT_EQ(NetSdk_QueryDecodeChannel(small_, 1, &entry, 1000), 1);
  DecoderRole::Picture picture;
  // The wait ends at the first count, and the check after it requires exactly one.
  for (int i = 0; i < kDecoderWaitMs / 20 && role.noSignalCount() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(role.noSignalCount(), 1u);
  // On the small decoder, decode channel 1 fills output 1, so that output has a single pane.
  picture = role.Snapshot(1);
  ASSERT_EQ(picture.panes.size(), 1u);
  EXPECT_EQ(picture.panes[0].state, nvd::kChannelNoSignal);
  nvd::DecodeChannelEntry read{};
  ASSERT_EQ(NetSdk_Ordinal147(small_, 1, &read, 1000), 1);
  // The same state must be visible to an SDK client and not only inside the simulator.
  EXPECT_EQ(read.state, nvd::kChannelNoSignal);
  Save(role, 1, "small_output1_no_signal");
}

TEST_F(DecoderTest, LostStreamShowsNoSignalThenComesBack) {
  DecoderRole& role = Role(kSmallDecoder);
  auto entry = EntryFor(0, 0);
  ASSERT_EQ(NetSdk_QueryDecodeChannel(small_, 0, &entry, 1000), 1);
  ASSERT_EQ(WaitDecoded(kSmallDecoder, 0, 0).panes[0].state, nvd::kChannelDecoding);
  // The short silence time is set after pictures are running, so a slow start is not counted as a
  // loss.
  role.SetSilenceMs(400);
  set_->server(0).live().DropChannelLinks(0);
  // Returns false on a timeout, so a state that does not come fails the assertion and does not
  // hang the test.
  auto waitState = [&](int32_t state) {
    for (int i = 0; i < kDecoderWaitMs / 20; ++i) {
      if (role.Snapshot(0).panes[0].state == state) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  ASSERT_TRUE(waitState(nvd::kChannelNoSignal));
  EXPECT_EQ(role.noSignalCount(), 1u);
  Save(role, 0, "small_output0_stream_lost");
  // Tried again after the silence time: a new login, pictures again. The longer silence time
  // keeps a slow machine's gaps between pictures from counting as another loss.
  role.SetSilenceMs(2000);
  EXPECT_TRUE(waitState(nvd::kChannelDecoding));
  // Coming back does not add to the count; it records losses.
  EXPECT_EQ(role.noSignalCount(), 1u);
}

TEST_F(DecoderTest, TourOfTwoPicturesAlternatesAtItsInterval) {
  DecoderRole& role = Role(kBigDecoder);
  const uint8_t quad[] = {0, 1, 2, 3};
  const uint8_t single[] = {5};
  // The return value is the slot of the new item, so 0 here means success.
  EXPECT_EQ(NetSdk_AddDecoderTourItem(big_, 1, 4, quad, 4, 1000), 0);
  EXPECT_EQ(NetSdk_AddDecoderTourItem(big_, 1, 1, single, 1, 1000), 1);
  nvd::TourItem item{};
  ASSERT_EQ(NetSdk_GetDecoderTourItem(big_, 1, 1, &item, 1000), 1);
  EXPECT_EQ(item.panes, 1);
  EXPECT_EQ(item.channels[0], 5);
  nvd::TourRecord tour{};
  ASSERT_EQ(NetSdk_GetDecoderTour(big_, 1, &tour, 1000), 1);
  ASSERT_EQ(tour.count, 2);
  EXPECT_EQ(role.Snapshot(1).tourRunning, false);  // no entry takes part yet
  tour.interval = 5;
  // An item takes part in the tour when its flag is set. Adding it is not enough, as the check
  // above shows.
  tour.flags[0] = tour.flags[1] = 1;
  ASSERT_EQ(NetSdk_SetDecoderTour(big_, 1, &tour, 1000), 1);
  // The picture follows the whole number of 5 s intervals: 4.9 s gives 0, the four panes; 5 s
  // gives 1, the single pane; 10 s gives 2, which wraps to the four panes.
  const size_t expected[] = {4, 4, 1, 1, 4};  // panes at 0, 4.9, 5, 9.9, 10 s
  const int64_t at[] = {0, 4900, 5000, 9900, 10000};
  int64_t now = 0;
  for (size_t i = 0; i < 5; ++i) {
    // Advance takes a difference, so the absolute times become steps of 0, 4900, 100, 4900 and 100
    // ms.
    Advance(at[i] - now);
    now = at[i];
    DecoderRole::Picture p = role.Snapshot(1);
    EXPECT_TRUE(p.tourRunning);
    EXPECT_EQ(p.panes.size(), expected[i]) << at[i];
    if (expected[i] == 1) {
      EXPECT_EQ(p.panes[0].decodeChannel, 5);
    }
    if (i == 2) Save(role, 1, "output1_tour_picture2");
  }
  ASSERT_EQ(NetSdk_Ordinal141(big_, 1, 0, 1000), 1);
  ASSERT_EQ(NetSdk_GetDecoderTour(big_, 1, &tour, 1000), 1);
  EXPECT_EQ(tour.count, 1);
  // Deleting slot 0 does not renumber the rest: the remaining item keeps slot 1 and moves to the
  // front of the list.
  EXPECT_EQ(tour.itemSlots[0], 1);
}

TEST_F(DecoderTest, DecodeTourStepsThreeChannelsByStayTime) {
  DecoderRole& role = Role(kBigDecoder);
  nvd::DecodeTourBlock block{};
  block.count = 3;
  for (int i = 0; i < 3; ++i) {
    nvd::DecodeTourEntry& e = block.entries[i];
    devproto::WriteFixedText(reinterpret_cast<uint8_t*>(e.address), sizeof e.address, "127.0.0.1");
    e.port = set_->server(1).port();
    // Tour entries count camera channels from 1, unlike DecodeChannelEntry, which counts from 0;
    // value 1 is shown as CH1.
    e.channel = i + 1;
    devproto::WriteFixedText(reinterpret_cast<uint8_t*>(e.user), sizeof e.user, "admin");
    devproto::WriteFixedText(reinterpret_cast<uint8_t*>(e.password), sizeof e.password, "demo");
    // 10 s is the shortest stay accepted; the check with 9 below marks the edge.
    e.stay = 10;
  }
  ASSERT_EQ(NetSdk_SetChannelConfig(big_, 69, 4, &block, sizeof block, 1000), 1);
  std::vector<uint8_t> back(17668);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetChannelConfig(big_, 69, 4, back.data(), 17668, &length, 1000), 1);
  EXPECT_EQ(std::memcmp(back.data(), &block, sizeof block), 0);
  // A stay below 10 s is refused.
  block.entries[1].stay = 9;
  EXPECT_EQ(NetSdk_SetChannelConfig(big_, 69, 5, &block, sizeof block, 1000), 0);

  // Command 1 starts the tour and 0 is the success value. Storing the block did not start it.
  ASSERT_EQ(NetSdk_ControlDecoderTour(big_, 4, 1, 1000), 0);
  const std::string prefix = "127.0.0.1:" + std::to_string(set_->server(1).port()) + " CH";
  auto shown = [&] { return role.Snapshot(1).panes[0].source; };  // decode channel 4: output 1, pane 0
  EXPECT_EQ(shown(), prefix + "1 MAIN");
  // One millisecond short of the 10 s stay; the next step of 1 ms reaches it exactly and changes
  // the channel.
  Advance(9999);
  EXPECT_EQ(shown(), prefix + "1 MAIN");
  Advance(1);
  EXPECT_EQ(shown(), prefix + "2 MAIN");
  // Paused for a minute, it resumes with the rest of the stay.
  Advance(4000);
  // Command 2 pauses and command 3 resumes. 4 s of the stay had passed, so 6 s are left after the
  // pause, and the minute in between does not count.
  ASSERT_EQ(NetSdk_ControlDecoderTour(big_, 4, 2, 1000), 0);
  Advance(60000);
  EXPECT_EQ(shown(), prefix + "2 MAIN");
  ASSERT_EQ(NetSdk_ControlDecoderTour(big_, 4, 3, 1000), 0);
  Advance(6000);
  EXPECT_EQ(shown(), prefix + "3 MAIN");
  DecoderRole::Picture third = WaitDecoded(kBigDecoder, 1, 0);
  EXPECT_EQ(third.panes[0].source, prefix + "3 MAIN");
  Save(role, 1, "output1_decode_tour_third");
  Advance(10000);
  // After the third entry the tour starts again at the first.
  EXPECT_EQ(shown(), prefix + "1 MAIN");
  ASSERT_EQ(NetSdk_ControlDecoderTour(big_, 4, 0, 1000), 0);
  // Command 0 stops the tour and leaves the pane with no source at all.
  EXPECT_EQ(shown(), "");
}

TEST_F(DecoderTest, SourcesBeyondCapacityReportDecodingAbility) {
  DecoderRole& role = Role(kBigDecoder);
  role.SetCapacity(2);
  ASSERT_EQ(NetSdk_Ordinal85(big_), 1);
  // The subscription has to be in place before the decoder is overloaded, or the first report
  // might find no one to receive it.
  ASSERT_TRUE(set_->server(kBigDecoder).WaitForSubscribers(devproto::kind::kDecodeAbility, 1, kDecoderWaitMs));
  for (int c = 0; c < 3; ++c) {
    // The same camera is used three times, and each use counts against the capacity of 2.
    auto entry = EntryFor(2, 0);
    ASSERT_EQ(NetSdk_QueryDecodeChannel(big_, c, &entry, 1000), 1);
    // The returned entry already shows the outcome: the first two channels are connecting and the
    // third is over capacity.
    EXPECT_EQ(entry.state, c < 2 ? nvd::kChannelConnecting : nvd::kChannelOverCapacity) << c;
  }
  // The subscriptions' first states come too; only the decoding-ability reports count here.
  auto reports = [&] {
    std::vector<std::vector<uint8_t>> found;
    for (const auto& m : recorder_.messagesOf(big_)) {
      // The list is built afresh from the recorder on each call, so it can be polled while
      // messages arrive.
      if (m.command == 8463) found.push_back(m.buffer);
    }
    return found;
  };
  auto waitReports = [&](size_t count) {
    for (int i = 0; i < kDecoderWaitMs / 10 && reports().size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return reports();
  };
  ASSERT_EQ(waitReports(1).size(), 1u);
  EXPECT_EQ(role.Snapshot(0).panes[2].state, nvd::kChannelOverCapacity);
  Save(role, 0, "output0_over_capacity");
  nvd::DecodeChannelEntry stop{};
  // Stopping one channel frees a place, which the waiting third channel takes up without a new
  // request.
  ASSERT_EQ(NetSdk_QueryDecodeChannel(big_, 0, &stop, 1000), 1);
  const auto found = waitReports(2);
  ASSERT_EQ(found.size(), 2u);
  // The reports carry one byte: 1 when a source went over the capacity, then 0 when that was over.
  EXPECT_EQ(found[0], std::vector<uint8_t>{1});
  EXPECT_EQ(found[1], std::vector<uint8_t>{0});
  // The channel may still be connecting at this point, so the test only requires that it has left
  // the over-capacity state.
  EXPECT_NE(role.Snapshot(0).panes[2].state, nvd::kChannelOverCapacity);
}

TEST_F(DecoderTest, TalkWorksOnADecoder) {
  EXPECT_EQ(NetSdk_SetTalkOption(big_, 1, nullptr), 1);
  std::vector<uint8_t> formats(4932);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_GetDevConfig(big_, 9, formats.data(), 4932, &length, 1000), 1);
  // At least one format must exist, since the next call uses the first one.
  ASSERT_GE(devproto::ReadU32(formats.data()), 1u);
  // The bridge's decoder side: its first format, then a talk that starts and stops.
  ASSERT_EQ(NetSdk_SetTalkOption(big_, 2, formats.data() + 4), 1);
  // A lambda without captures converts to the plain function pointer the call takes; received
  // audio is ignored.
  const int32_t talk = NetSdk_StartTalk(big_, [](int32_t, const uint8_t*, uint32_t, uint8_t, intptr_t) {}, 0);
  ASSERT_GT(talk, 0);
  EXPECT_EQ(set_->server(kBigDecoder).talk().activeTalks(), 1u);
  // The decoder must have received the chosen format unchanged, all 76 bytes of it.
  EXPECT_EQ(set_->server(kBigDecoder).talk().lastFormat(),
            std::vector<uint8_t>(formats.begin() + 4, formats.begin() + 4 + 76));
  EXPECT_EQ(NetSdk_StopTalk(talk), 1);
}

}  // namespace
}  // namespace tavix::netsdk::test
