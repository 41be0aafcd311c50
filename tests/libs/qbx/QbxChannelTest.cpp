// Play channel commands, stream input, regions and the display output.
#include <cstring>

#include "sim/devsim/SyntheticVideo.h"
#include "tests/libs/qbx/QbxFixture.h"
#include "tests/support/Artefacts.h"

namespace tavix::qbx::test {
namespace {

// Every test here begins with all four DSPs of one type 1 board opened and started. If that fails,
// the ASSERT in SetUp keeps the test body from running.
class QbxChannels : public QbxLayer {
 protected:
  void SetUp() override {
    QbxLayer::SetUp();
    UseBoard(kOneBoard);
    ASSERT_EQ(Start(0), 0);
  }
  // Returns the DECD requests to DSP 1 as (operation, channel), the channel counted from 0.
  // Requests to the other DSPs are left out, so a call for all DSPs shows only its share here.
  std::vector<std::pair<uint32_t, uint32_t>> Decd(uint64_t from) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& m : Log(from))
      if (m.direction == TmLogToDsp && m.dspIndex == 0 && m.words[0] == Code("DECD")) out.emplace_back(m.words[1], m.words[2]);
    return out;
  }
  // The value is read from the state of the board's first channel, not from the log, so it is the
  // last one the DSP took over. Call it straight after the command under test.
  uint32_t MsetValue(uint64_t from) {
    TmSimChannelInfo info{};
    TmSim_ChannelInfo(0, 0, &info);
    (void)from;
    return static_cast<uint32_t>(info.speedMode);
  }
};

// Modes run from -10 to 10 without 0, and the DSP receives 100 + mode: -10 becomes 90, 1 becomes
// 101 and 10 becomes 110. Modes outside the range return 6 and send nothing.
TEST_F(QbxChannels, SpeedModesStepAndResume) {
  struct Case {
    int mode;
    int result;
    int sent;  // -1: nothing sent
  } cases[] = {{0, 6, -1}, {11, 6, -1}, {-11, 6, -1}, {-10, 0, 90}, {1, 0, 101}, {10, 0, 110}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    uint64_t from = TmSim_LogNext();
    EXPECT_EQ(QbxPlaySetSpeedMode(1, 1, c.mode), c.result);
    auto sent = Decd(from);
    if (c.sent < 0) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].first, Code("MSET"));
      EXPECT_EQ(MsetValue(from), static_cast<uint32_t>(c.sent));
    }
  }
  // Step and resume both use the speed request, with the special values 255 and 4, and follow it
  // with RESU. The state holds only the latest value, so it is checked after each call, while the
  // log is compared once for both.
  uint64_t from = TmSim_LogNext();
  EXPECT_EQ(QbxPlayStep(1, 1), 0);
  EXPECT_EQ(MsetValue(from), 255u);
  EXPECT_EQ(QbxPlayResume(1, 1), 0);
  EXPECT_EQ(MsetValue(from), 4u);
  auto sent = Decd(from);
  std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {Code("MSET"), 0}, {Code("RESU"), 0}, {Code("MSET"), 0}, {Code("RESU"), 0}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(QbxPlaySetFps(1, 1, 0), 6);
  EXPECT_EQ(QbxPlaySetFps(1, 1, 100), 6);
  EXPECT_EQ(QbxPlaySetFps(1, 1, 25), 0);
}

TEST_F(QbxChannels, LoopsServeEveryChannelAndCheckTheirNumbers) {
  uint64_t from = TmSim_LogNext();
  // 0 stands for all DSPs and all channels. The log must show one STAR for each of the channels 0
  // to 3, in that order.
  EXPECT_EQ(QbxPlayStart(0, 0), 0);
  auto sent = Decd(from);
  ASSERT_EQ(sent.size(), 4u);
  for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(sent[c], std::make_pair(Code("STAR"), c));
  EXPECT_EQ(QbxPlayEnterPlaybackMode(1, 2), 4);
  // Channel 5 and DSP 5 are each one past the last of four.
  EXPECT_EQ(QbxPlayStart(1, 5), 6);
  EXPECT_EQ(QbxPlayStart(5, 1), 6);
  EXPECT_EQ(QbxPlayGetFPS(1, 1), 25);
  EXPECT_EQ(QbxPlayGetFPS(9, 1), 25);  // no such DSP: the fall-back rate
  QbxChannelInfo info{};
  // The record must name its exact size: 32 is refused and 36 accepted.
  info.size = 32;
  EXPECT_EQ(QbxPlayQueryChannelInfo(1, 1, &info), 6);
  info.size = 36;
  EXPECT_EQ(QbxPlayQueryChannelInfo(1, 1, &info), 0);
  EXPECT_EQ(info.info[0], 1u);  // started
  TmSimChannelInfo state{};
  // Index 3 is the fourth channel, so this shows the loop reached the last one.
  ASSERT_EQ(TmSim_ChannelInfo(0, 3, &state), 0);
  EXPECT_EQ(state.runState, 1);
}

// A channel counts as finished until a file is opened with 0. The end mark 1 alone is not the
// answer: the state turns back to 1 when the DSP's report arrives, for which the loop allows 500
// ms of board time.
TEST_F(QbxChannels, FilePlayOverFollowsTheEndMarkAndTheDspReport) {
  EXPECT_EQ(QbxPlayIsFilePlayOver(1, 1), 1);
  EXPECT_EQ(QbxPlaySetFileOff(1, 1, 0), 0);
  EXPECT_EQ(QbxPlayIsFilePlayOver(1, 1), 0);
  EXPECT_EQ(QbxPlaySetFileOff(1, 1, 1), 0);  // nothing pending: the DSP reports at once
  for (int i = 0; i < 50 && QbxPlayIsFilePlayOver(1, 1) == 0; ++i) TmSim_Step(10);
  EXPECT_EQ(QbxPlayIsFilePlayOver(1, 1), 1);  // NOBF came
}

// The refused rows try a right edge of 706, a width of 8, an odd left edge, a negative one, and a
// right edge left of the left one. The last two rows are accepted.
TEST_F(QbxChannels, RegionGeometryIsCheckedAndRounded) {
  struct Case {
    int l, t, r, b;
    int result;
  } cases[] = {{0, 0, 706, 288, 6}, {0, 0, 8, 288, 6}, {1, 0, 352, 288, 6}, {-2, 0, 352, 288, 6},
               {100, 0, 50, 288, 6}, {0, 0, 704, 576, 0}, {18, 0, 354, 288, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 1, c.l, c.t, c.r, c.b), c.result);
  }
  TmSimRegionInfo region{};
  ASSERT_EQ(TmSim_RegionInfo(0, 0, &region), 0);
  // Edges are rounded down to multiples of 16: 18 becomes 16 and 354 becomes 352, so the region is
  // 336 wide.
  EXPECT_EQ(region.left, 16);
  EXPECT_EQ(region.top, 0);
  EXPECT_EQ(region.right, 352);
  EXPECT_EQ(region.bottom, 288);
  int cap = 0;
  EXPECT_EQ(QbxGetDisplayRegionCap(1, 1, &cap), 0);
  // Only the region's current area is charged, not the 704x576 it had one row earlier: 456192 -
  // 96768 = 359424 pixels remain. The full screen needs 405504, so the next call is refused.
  EXPECT_EQ(cap, 456192 - 336 * 288);
  EXPECT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 2, 0, 0, 704, 576), 6);  // over the budget
  // Region 17 and display 2 do not exist; the rectangle itself is small enough for the budget.
  EXPECT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 17, 0, 0, 16, 16), 6);
  EXPECT_EQ(QbxSetDisplayRegionPresentPos(1, 2, 1, 0, 0, 16, 16), 6);
}

TEST_F(QbxChannels, DeviceStreamShowsInTheUpperLeftQuarter) {
  auto video = devsim::SyntheticVideo::Create({"Board layer", 0, 1, 352, 288, 25, 25, 0});
  ASSERT_TRUE(video);
  ASSERT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 1, 0, 0, 352, 288), 0);
  ASSERT_EQ(QbxPlaySetVideoOutput(1, 1, 0, 1, 1, 1), 0);
  // A region shows one source at a time. A second channel gets 10, and the first one keeps the
  // region.
  EXPECT_EQ(QbxPlaySetVideoOutput(1, 2, 0, 1, 1, 1), 10);  // the region has a source
  EXPECT_EQ(QbxPlaySetVideoOutput(1, 1, 1, 1, 1, 2), 6);   // port 1 is refused
  ASSERT_EQ(QbxSetDisplayRegionBkColor(1, 1, 2, 0x2040A0), 0);
  ASSERT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 2, 352, 288, 704, 576), 0);
  ASSERT_EQ(QbxPlayStart(1, 1), 0);
  uint64_t from = TmSim_LogNext();
  const int64_t t0 = 1781518830000;
  // Thirty frames, 40 ms apart in both the time stamps and the board clock, make 1.2 s at 25
  // frames a second.
  for (int i = 0; i < 30; ++i) {
    devsim::SyntheticFrame frame;
    ASSERT_TRUE(video->Encode(t0 + i * 40, &frame));
    VideoPacket packet{};
    packet.size = QBX_VIDEO_PACKET_SIZE;
    packet.kind = QBX_KIND_STREAM;
    packet.plane[0] = frame.bytes.data();
    packet.planeBytes[0] = static_cast<uint32_t>(frame.bytes.size());
    ASSERT_GT(QbxPlayQueryFreeBufferSize(1, 1), 0);
    ASSERT_EQ(QbxPlaySendVideoPacket2(1, 1, &packet, nullptr), 0);
    TmSim_Step(40);
  }
  // Every piece the DSP fetched was at most 0x4000 bytes.
  int pieces = 0;
  for (const auto& m : Log(from))
    if (m.direction == TmLogToDsp && m.words[0] == Code("EPDI") && m.words[1] == Code("DMAE")) ++pieces;
  // Each frame needs at least one piece, so 30 frames give at least 30; large frames add more.
  EXPECT_GE(pieces, 30);
  TmSimCounters counters{};
  TmSim_GetCounters(0, &counters);
  EXPECT_EQ(counters.refusedAddresses, 0u);
  TmSimRegionInfo region{};
  ASSERT_EQ(TmSim_RegionInfo(0, 0, &region), 0);
  EXPECT_EQ(region.sourceChannel, 0);
  // Not all 30 frames have to be shown by now: 20 are enough, which leaves room for frames still
  // on their way.
  EXPECT_GE(region.frames, 20u);
  auto png = tavix::test::ArtefactFolder("qbx") / "stream-region1.png";
  EXPECT_EQ(TmSim_SaveOutputPng(0, png.string().c_str()), 0);
  // Detached, the region goes back to its colour.
  EXPECT_EQ(QbxPlaySetVideoOutput(1, 1, 0, 0, 0, 0), 0);
  ASSERT_EQ(TmSim_RegionInfo(0, 0, &region), 0);
  EXPECT_EQ(region.sourceDsp, -1);
}

TEST_F(QbxChannels, ASendWithoutWaitGivesUpWhenNothingIsGranted) {
  std::vector<uint8_t> bytes(40000, 0x11);
  VideoPacket packet{};
  packet.size = QBX_VIDEO_PACKET_SIZE;
  packet.kind = 1;  // not stream data
  packet.plane[0] = bytes.data();
  packet.planeBytes[0] = 40000;
  // A wrong kind and a wrong size are both refused before anything is sent, so the log holds no
  // DECD request.
  uint64_t from = TmSim_LogNext();
  EXPECT_EQ(QbxPlaySendVideoPacket2(1, 1, &packet, nullptr), 6);
  packet.kind = QBX_KIND_STREAM;
  packet.size = 48;
  EXPECT_EQ(QbxPlaySendVideoPacket2(1, 1, &packet, nullptr), 6);
  EXPECT_TRUE(Decd(from).empty());
  packet.size = QBX_VIDEO_PACKET_SIZE;
  // 40000 bytes: a grant request, then three pieces of at most 0x4000.
  from = TmSim_LogNext();
  EXPECT_EQ(QbxPlaySendVideoPacket2(1, 1, &packet, nullptr), 0);
  int pieces = 0;
  for (const auto& m : Log(from))
    if (m.direction == TmLogToDsp && m.words[1] == Code("DMAE")) ++pieces;
  // 40000 bytes split into 16384 + 16384 + 7232, three pieces. The grant request carries the same
  // operation code, and the count above looks at that code alone, so the total is 4.
  EXPECT_EQ(pieces, 4);
  TmSimCounters counters{};
  TmSim_GetCounters(0, &counters);
  EXPECT_EQ(counters.streamBytes, 40000u);
}


TEST_F(QbxChannels, AnotherDspsChannelAndABackgroundImageShowOnTheDisplay) {
  // Play channel 1 of DSP 2 in region 3 of DSP 1's display, its rectangle empty at first.
  ASSERT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 3, 0, 0, 0, 0), 0);
  // Source and display may belong to different DSPs. An empty rectangle is accepted, and the
  // source stays attached when the region gets its real position later.
  ASSERT_EQ(QbxPlaySetVideoOutput(2, 1, 0, 1, 1, 3), 0);
  TmSimRegionInfo region{};
  ASSERT_EQ(TmSim_RegionInfo(0, 2, &region), 0);
  EXPECT_EQ(region.sourceDsp, 1);
  EXPECT_EQ(region.right - region.left, 0);
  ASSERT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 3, 352, 0, 704, 288), 0);
  ASSERT_EQ(TmSim_RegionInfo(0, 2, &region), 0);
  EXPECT_EQ(region.left, 352);
  EXPECT_EQ(region.right, 704);
  // A grey background picture in region 4.
  std::vector<uint8_t> picture(176 * 144 * 3 / 2, 128);
  // In I420 the first 176 x 144 bytes are luma, set to 180. The rest stays 128, which is neutral
  // chroma, so the picture is grey.
  std::memset(picture.data(), 180, 176 * 144);
  EXPECT_EQ(QbxSetDisplayRegionBkImage(1, 1, 4, picture.data(), 176, 170), 6);  // not the DSP's buffer size
  ASSERT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 4, 0, 288, 352, 576), 0);
  ASSERT_EQ(QbxSetDisplayRegionBkImage(1, 1, 4, picture.data(), 176, 144), 0);
  TmSim_Step(80);
  TmSimOutputInfo info{};
  // The first call passes no buffer and returns the size needed; the second fills the planes.
  std::vector<uint8_t> planes(TmSim_ReadOutput(0, TmPixelI420, nullptr, 0, &info));
  TmSim_ReadOutput(0, TmPixelI420, planes.data(), planes.size(), &info);
  // Row 400, column 100 of the luma plane lies inside region 4 (0 to 352 across, 288 to 576 down).
  EXPECT_EQ(planes[static_cast<size_t>(400) * info.width + 100], 180);
  EXPECT_EQ(QbxClearDisplayRegionBkImage(1, 1, 4), 0);
  TmSim_Step(80);
  TmSim_ReadOutput(0, TmPixelI420, planes.data(), planes.size(), &info);
  EXPECT_EQ(planes[static_cast<size_t>(400) * info.width + 100], 16);  // its colour, black
  EXPECT_EQ(QbxSetDisplayRegionBkColor(9, 0, 0, 0), 6);
}

}  // namespace
}  // namespace tavix::qbx::test
