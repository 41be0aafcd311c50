// devsim's network-decoder role on its own: decoder texts, the set with decoders, default
// layouts of the TV outputs, hostile requests, and the snapshot command.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "sdk/devproto/DecoderPackets.h"
#include "sim/devsim/CommandLine.h"
#include "sim/devsim/DecoderRole.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::devsim::test {
namespace {

namespace nvd = devproto::nvd;
using devproto::DecoderOp;
using devproto::ResultCode;

// A text is nvd:channels:outputs with an optional capacity. The rows sit on the limits: 16
// channels and 4 outputs pass, 17 and 5 fail. Leaving the capacity out gives 0, yet an explicit 0
// is refused, as is 17.
TEST(DecoderRoleTest, DecoderTextsGiveDecodersOrAnError) {
  struct Case {
    std::string text;
    bool ok;
    // Compared only for accepted texts; the zeros in the refused rows are fillers.
    int channels, outputs, capacity;
  };
  const Case cases[] = {
      {"nvd:16:4", true, 16, 4, 0}, {"NVD:2:2:1", true, 2, 2, 1}, {"nvd:1:1", true, 1, 1, 0},
      {"nvd:17:4", false, 0, 0, 0}, {"nvd:4:5", false, 0, 0, 0},  {"nvd:4:0", false, 0, 0, 0},
      {"nvd:4", false, 0, 0, 0},    {"nvd:4:1:0", false, 0, 0, 0}, {"nvd:4:1:17", false, 0, 0, 0},
      {"nvd:4:1:2:3", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto devices = DevicesFromText(c.text, &error);
    // Fatal on a mismatch, because devices[0] is read below for the accepted texts.
    ASSERT_EQ(devices.size(), c.ok ? 1u : 0u);
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    const DeviceProfile& p = devices[0].profile;
    EXPECT_EQ(p.deviceType, nvd::kDeviceType);
    EXPECT_EQ(p.decodeChannels, c.channels);
    // A decoder's general channel count has to equal its decode channel count.
    EXPECT_EQ(p.channels, c.channels);
    EXPECT_EQ(p.tvOutputs, c.outputs);
    EXPECT_EQ(p.decodeCapacity, c.capacity);
  }
}

// Decoders are appended after the four demonstration devices, so the two given here land at
// indexes 4 and 5 and the set holds six.
TEST(DecoderRoleTest, DecodersJoinTheDemoSetButNotItsDeviceList) {
  auto parsed = ParseCommandLine({"--demo", "--decoders", "nvd:16:4,nvd:2:2"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  std::string error;
  auto devices = DevicesFor(parsed.options, &error);
  ASSERT_EQ(devices.size(), 6u) << error;
  EXPECT_EQ(devices[4].profile.decodeChannels, 16);
  EXPECT_EQ(devices[5].title, "NVD 2");
  EXPECT_NE(devices[4].profile.mac, devices[5].profile.mac);
  EXPECT_NE(devices[4].profile.deviceId, devices[0].profile.deviceId);
  // The parser accepts a recorder text as a decoder; it is DevicesFor that refuses it, with no
  // devices at all and an error naming the expected kind.
  auto recorders = ParseCommandLine({"--demo", "--decoders", "dvr:4"});
  ASSERT_TRUE(recorders.ok);
  EXPECT_TRUE(DevicesFor(recorders.options, &error).empty());
  EXPECT_NE(error.find("nvd"), std::string::npos);

  // The devices are moved into the set here, so the checks that read the vector have to come
  // before this line.
  DemoSet set(SetSettingsFor(parsed.options), std::move(devices));
  ASSERT_TRUE(set.Start());
  EXPECT_EQ(set.server(0).decoder(), nullptr);
  ASSERT_NE(set.server(4).decoder(), nullptr);
  const std::string list = set.DeviceListXml();
  size_t count = 0;
  // The space after the tag name keeps longer names that begin with Device out of the count, and
  // at + 1 moves the search past the match just found.
  for (size_t at = list.find("<Device "); at != std::string::npos; at = list.find("<Device ", at + 1)) ++count;
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(list.find("NVD"), std::string::npos);
  EXPECT_NE(list.find("MaxDeviceId=\"1004\""), std::string::npos);
  set.Stop();
}

// In these rows an output's first decode channel is its index times its pane count: output 3 with
// four panes starts at 12, output 1 with one pane at 1. With 6 channels, output 1 starts at 4 and
// runs out after 5, so its last two panes hold -1.
TEST(DecoderRoleTest, OutputsStartWithTheirDecodeChannels) {
  struct Case {
    int channels, outputs, output;
    std::vector<int> panes;  // decode channel of each pane, -1 none
  };
  const Case cases[] = {
      {16, 4, 3, {12, 13, 14, 15}},
      {2, 2, 1, {1}},
      {6, 4, 1, {4, 5, -1, -1}},
      {4, 1, 0, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + ":" + std::to_string(c.outputs));
    DecoderRole role({c.channels, c.outputs, 0, "NVD", "S1", [] { return int64_t{0}; }, nullptr});
    const DecoderRole::Picture p = role.Snapshot(c.output);
    // The loop indexes the expected panes by the actual count, so the sizes must match first.
    ASSERT_EQ(p.panes.size(), c.panes.size());
    for (size_t i = 0; i < p.panes.size(); ++i) {
      EXPECT_EQ(p.panes[i].decodeChannel, c.panes[i]);
      EXPECT_EQ(p.panes[i].state, nvd::kChannelIdle);
    }
    EXPECT_EQ(p.rgb.size(), static_cast<size_t>(DecoderRole::kWidth) * DecoderRole::kHeight * 3);
    // Outputs count from 0, so the output count itself is the first index past the end; it yields
    // a picture of width 0.
    EXPECT_EQ(role.Snapshot(c.outputs).width, 0);  // no such output
  }
}

// One role answers every row, so a change made by any refused request would still be there for the
// checks after the loop.
TEST(DecoderRoleTest, HostileRequestsAreRefusedWithoutEffect) {
  DecoderRole role({16, 4, 0, "NVD", "S1", [] { return int64_t{0}; }, nullptr});
  // Builds a raw packet, so that fields and body lengths can be wrong at will. In the layout rows
  // the second value is the pane count and the body has one byte per channel: 4 with a 5-byte body
  // means five channels on four panes.
  auto request = [](uint8_t op, uint32_t index, uint32_t argument, uint32_t second, size_t body) {
    devproto::Packet p(devproto::cmd::kDecoder);
    p.SetU8(8, op);
    p.SetU32(12, index);
    p.SetU32(16, argument);
    p.SetU32(20, second);
    p.SetBody(std::vector<uint8_t>(body, 1));
    return p;
  };
  struct Case {
    const char* what;
    devproto::Packet packet;
    ResultCode result;
  };
  // With 16 channels and 4 outputs, indexes 16 and 4 are the first ones out of range. A bad index
  // gives NoSuchChannel, while a bad form or value gives InvalidParameter.
  const Case cases[] = {
      {"no operation", request(0, 0, 0, 0, 0), ResultCode::InvalidParameter},
      {"an unknown operation", request(12, 0, 0, 0, 0), ResultCode::InvalidParameter},
      {"an entry one byte short", request(2, 0, 0, 0, 247), ResultCode::InvalidParameter},
      {"a channel past the last", request(3, 16, 0, 0, 0), ResultCode::NoSuchChannel},
      {"an output past the last", request(4, 4, 0, 0, 0), ResultCode::NoSuchChannel},
      {"an index of 2^32 - 1", request(6, 0xFFFFFFFF, 0, 0, 0), ResultCode::NoSuchChannel},
      {"a layout in mode 2", request(5, 0, 2, 4, 4), ResultCode::InvalidParameter},
      {"five channels on four panes", request(5, 0, 1, 4, 5), ResultCode::InvalidParameter},
      {"a layout of 17 channels", request(5, 0, 1, 4, 17), ResultCode::InvalidParameter},
      {"a tour item slot of 32", request(7, 0, 32, 0, 0), ResultCode::NoData},
      {"a tour of 136 bytes of 1 (65 entries)", request(8, 0, 0, 0, 136), ResultCode::InvalidParameter},
      {"a decode-tour action of 4", request(11, 0, 4, 0, 0), ResultCode::InvalidParameter},
  };
  for (const Case& c : cases) {
    const devproto::Packet reply = role.Answer(c.packet);
    EXPECT_EQ(reply.result(), c.result) << c.what;
    EXPECT_TRUE(reply.body().empty()) << c.what;
    // A refusal still repeats the operation it answers, though it carries no body.
    EXPECT_EQ(reply.U8(8), c.packet.U8(8)) << c.what;
  }
  // Nothing changed: output 0 still shows decode channels 0..3 and no channel decodes.
  const DecoderRole::Picture p = role.Snapshot(0);
  ASSERT_EQ(p.panes.size(), 4u);
  EXPECT_EQ(p.panes[1].decodeChannel, 1);
  EXPECT_EQ(role.decodingSources(), 0);
  // Configurations at a wrong size or channel.
  std::vector<uint8_t> record;
  EXPECT_EQ(role.GetConfig(nvd::kTvOutCommand, 4, &record), ResultCode::NoSuchChannel);
  EXPECT_EQ(role.CheckConfigWrite(nvd::kDecodeTourCommand, 0, 17667), ResultCode::InvalidParameter);
  EXPECT_EQ(role.CheckConfigWrite(nvd::kConfigCommand, -1, 7956), ResultCode::AccessDenied);
}

// Outputs and decoders count from 1 in the command. The number after @ counts decoders only, so @2
// is the one with two outputs and @3 fails even though the set also holds the demonstration
// devices.
TEST(DecoderRoleTest, SnapshotCommandWritesTheChosenDecodersOutput) {
  std::string error;
  auto devices = DemoSet::DemonstrationDevices();
  for (auto& d : DevicesFromText("nvd:16:4,nvd:2:2", &error)) devices.push_back(std::move(d));
  DemoSet set(DemoSet::Settings{}, std::move(devices));
  ASSERT_TRUE(set.Start());
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("nvd-snapshot-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "tv.png").string();
  struct Case {
    std::string line;
    bool ok;
  };
  const Case cases[] = {
      {"snapshot 2 " + file + " @2", true},
      {"snapshot 1 " + file, true},
      {"snapshot 3 " + file + " @2", false},  // the second decoder has two outputs
      {"snapshot 1 " + file + " @3", false},  // two decoders only
      {"snapshot 0 " + file, false},
      {"snapshot 1", false},
  };
  for (const Case& c : cases) {
    // Without this, the picture from an earlier row would still exist and a refused command would
    // seem to have written it.
    std::filesystem::remove(file);
    const CommandOutcome outcome = RunCommand(set, c.line);
    EXPECT_EQ(outcome.ok, c.ok) << c.line << ": " << outcome.message;
    EXPECT_EQ(std::filesystem::exists(file), c.ok) << c.line;
    if (!c.ok) continue;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header bytes read below go up to index 23.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    // Only the low two of the four width bytes are read: 2 << 8 | 192 is 704. The height below
    // works the same way, 2 << 8 | 64 being 576.
    EXPECT_EQ(png[18] << 8 | png[19], 704);  // the IHDR width, big-endian
    EXPECT_EQ(png[22] << 8 | png[23], 576);
  }
  std::filesystem::remove_all(folder);
  set.Stop();
}

}  // namespace
}  // namespace tavix::devsim::test
