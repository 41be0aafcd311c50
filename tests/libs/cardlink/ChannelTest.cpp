// Decode channels, display channels and the PC preview over the software board: devsim's
// camera fed as a stream, regions, routes, raw pictures and snapshots.
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>

#include "tests/libs/cardlink/CardLinkRig.h"
#include "tests/libs/cardlink/JqavFixtures.h"
#include "tests/support/Artefacts.h"

namespace tavix::cardlink::test {
namespace {

// Drives the decode library's JQ_ calls against the simulated board and judges them from two
// sides: the code returned to the caller, and what the simulator reports about its DSPs, such as
// logged requests, region and channel state and the composed output picture. CardChannels starts
// each test with a fresh board and decode channel 0 open. Display regions are set before routes,
// since a route to a region not in use is refused, and input alternates with TmSim_Step so that
// the board can take it in. kQuarters tiles a 704 x 576 display row by row, so region 1 is the
// upper right.
constexpr JqRegionRecord kQuarters[4] = {
    {0, 0, 352, 288, {}}, {352, 0, 352, 288, {}}, {0, 288, 352, 288, {}}, {352, 288, 352, 288, {}}};

// Averages the half-open rectangle from (x0, y0) up to but not including (x1, y1). It must not be
// empty, since its area is the divisor.
double MeanLuma(const std::vector<uint8_t>& y, int stride, int x0, int y0, int x1, int y1) {
  double sum = 0;
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c) sum += y[static_cast<size_t>(r * stride + c)];
  return sum / ((x1 - x0) * (y1 - y0));
}

// Standard deviation of the luma in the rectangle, in a second pass after MeanLuma. A flat area
// gives 0 whatever its brightness, while an area half 50 and half 200 gives 75, so it tells a
// picture from a plain background.
double Spread(const std::vector<uint8_t>& y, int stride, int x0, int y0, int x1, int y1) {
  const double mean = MeanLuma(y, stride, x0, y0, x1, y1);
  double sum = 0;
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c) sum += std::pow(y[static_cast<size_t>(r * stride + c)] - mean, 2);
  return std::sqrt(sum / ((x1 - x0) * (y1 - y0)));
}

// The first read passes no buffer and only learns the size, the second fills it. The board is not
// stepped in between, so both see the same output. I420 stores Y first, so cutting the buffer to
// width * height drops the chroma: 720 x 576 keeps 414720 bytes.
std::vector<uint8_t> OutputLuma(uint32_t dsp, TmSimOutputInfo* info) {
  std::vector<uint8_t> planes(TmSim_ReadOutput(dsp, TmPixelI420, nullptr, 0, info));
  TmSim_ReadOutput(dsp, TmPixelI420, planes.data(), planes.size(), info);
  planes.resize(static_cast<size_t>(info->width) * info->height);
  return planes;
}

class CardChannels : public CardLink {
 protected:
  // The base set-up has to run first, as it clears faults and puts the board on the stepped clock.
  // A fatal failure here makes the framework skip the test body, so the tests can use handle
  // unchecked.
  void SetUp() override {
    CardLink::SetUp();
    channels = Init();
    ASSERT_EQ(channels, 16);
    ASSERT_EQ(JQ_ChannelOpen(0, &handle), 0);
  }
  int channels = 0;
  // Handles are the decoder index plus one: channel 0 has handle 1, and 0 is not a valid handle.
  int handle = 0;
};

TEST_F(CardChannels, DevsimStreamShowsInTheUpperLeftQuarter) {
  ASSERT_EQ(JQ_OpenStream(handle, 0, 102400), 0);
  ASSERT_EQ(JQ_SetDisplayRegion(0, 4, kQuarters, 0), 0);
  // Sends decoder 0 through port 0 to region 0 of display 0; the third argument switches the route
  // on.
  ASSERT_EQ(JQ_SetDecoderVideoExtOutput(0, 0, 1, 0, 0, 0), 0);
  const uint64_t mark = TmSim_LogNext();
  FeedDevsim(handle, 50);
  // Time for the board to decode and show what is still queued after the last picture.
  TmSim_Step(200);
  TmSimRegionInfo region{};
  ASSERT_EQ(TmSim_RegionInfo(0, 0, &region), 0);
  EXPECT_EQ(region.sourceDsp, 0);
  EXPECT_EQ(region.sourceChannel, 0);
  EXPECT_GE(region.frames, 3u) << "stream input goes out in 16 KiB packets, several pictures at once";
  EXPECT_EQ(region.right, 352);
  EXPECT_EQ(region.bottom, 288);
  TmSimOutputInfo info{};
  const auto y = OutputLuma(0, &info);
  ASSERT_EQ(info.width, 720u);
  // The second rectangle starts 10 samples right of the middle at 360, so the edge of the live
  // picture does not count as spread. It samples the upper right quarter.
  EXPECT_GT(Spread(y, 720, 0, 0, 360, 288), 10.0) << "devsim's picture in the upper left";
  EXPECT_LT(Spread(y, 720, 370, 10, 710, 280), 1.0) << "the other quarters are plain";
  const auto png = tavix::test::ArtefactFolder("cardlink") / "stream-quarter0.png";
  EXPECT_EQ(TmSim_SaveOutputPng(0, png.string().c_str()), 0);
  // The stream went out in pieces of at most 0x4000 bytes, each one DMA request.
  uint64_t pieces = 0;
  // Log returns at most 4096 messages from the mark, so the feed has to stay short enough for all
  // the pieces to be counted.
  for (const auto& m : Log(mark)) {
    if (m.direction == TmLogToDsp && m.words[0] == Code("EPDI") && m.words[1] == Code("DMAE")) ++pieces;
  }
  TmSimCounters counters{};
  TmSim_GetCounters(0, &counters);
  EXPECT_GT(counters.streamBytes, 0u);
  // With at most 16384 bytes a piece, 40000 bytes would need three requests, and 3 * 16384 = 49152
  // covers them. A larger total than the pieces can hold would mean an oversized piece.
  EXPECT_GE(pieces * 0x4000, counters.streamBytes);
  EXPECT_EQ(counters.refusedAddresses, 0u);
}

TEST_F(CardChannels, StreamInputByMode) {
  // The bytes are no valid stream, which does not matter here: the test looks at what is accepted
  // and in which mode.
  std::vector<uint8_t> junk(100000, 0x47);
  EXPECT_EQ(JQ_InputData(handle, junk.data(), 1000), JQ_ERR_ARGUMENT) << "idle";
  EXPECT_EQ(JQ_InputData(0, junk.data(), 1000), JQ_ERR_ARGUMENT) << "handle 0";
  // The highest handle is 16, so 17 is the first one past the end.
  EXPECT_EQ(JQ_InputData(channels + 1, junk.data(), 1000), JQ_ERR_ARGUMENT);
  ASSERT_EQ(JQ_OpenStream(handle, 0, 0), 0);
  EXPECT_EQ(JQ_OpenStream(handle, 0, 0), 0) << "already in stream mode";
  int taken = 0;
  // One call may take only part of the data. Each step of 10 ms lets the board drain its input
  // before the rest is offered, and the count of tries ends the loop if nothing moves.
  for (int i = 0; i < 100 && taken < 100000; ++i) {
    const int n = JQ_InputData(handle, junk.data() + taken, 100000 - taken);
    ASSERT_GE(n, 0);
    taken += n;
    TmSim_Step(10);
  }
  EXPECT_EQ(taken, 100000);
  EXPECT_EQ(JQ_ResetStream(handle), 0);
  // JQ_ERR_RAW_MODE marks input of the wrong kind for an open stream, in both directions; a stream
  // that is not open or has no format gives JQ_ERR_ARGUMENT.
  EXPECT_EQ(JQ_InputRawData(handle, junk.data(), 1000), JQ_ERR_RAW_MODE) << "not raw";
  ASSERT_EQ(JQ_SetRawPlayMode(handle, 1), 0);
  EXPECT_EQ(JQ_InputData(handle, junk.data(), 1000), JQ_ERR_RAW_MODE);
  EXPECT_EQ(JQ_InputRawData(handle, junk.data(), 1000), JQ_ERR_ARGUMENT) << "no picture format yet";
  EXPECT_EQ(JQ_UpdateVideoFormat(handle, 352, 288, 26, 0), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_UpdateVideoFormat(handle, 705, 288, 25, 0), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_UpdateVideoFormat(handle, 352, 288, 25, 4), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_UpdateVideoFormat(handle, 352, 288, 25, 0), 0);
  // One byte short of a 352 x 288 planar picture. The stated 152063 bytes are more than junk
  // holds, so the refusal has to come before the data is read.
  EXPECT_EQ(JQ_InputRawData(handle, junk.data(), 352 * 288 * 3 / 2 - 1), JQ_ERR_ARGUMENT);
  // Format 2 is packed: 176 * 144 * 2 = 50688 bytes are needed, and the planar size of 38016 is
  // refused next.
  EXPECT_EQ(JQ_UpdateVideoFormat(handle, 176, 144, 25, 2), 0);
  EXPECT_EQ(JQ_InputRawData(handle, junk.data(), 176 * 144 * 3 / 2), JQ_ERR_ARGUMENT)
      << "packed pictures carry two bytes a pixel";
  EXPECT_EQ(JQ_InputRawData(handle, junk.data(), 176 * 144 * 2), 0);
  // Six pictures wait at most; a seventh waits about 60 ms for a free one and is dropped.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(JQ_InputRawData(handle, junk.data(), 176 * 144 * 2), 0);
  const auto before = std::chrono::steady_clock::now();
  // The dropped picture still returns 0, so the elapsed time is what shows that the queue was
  // full. Nothing leaves the queue meanwhile, because the fixture has put the pacer under manual
  // control.
  EXPECT_EQ(JQ_InputRawData(handle, junk.data(), 176 * 144 * 2), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(60));
  CardLinkTest_Tick();  // shows the first and frees it
  EXPECT_EQ(JQ_InputRawData(handle, junk.data(), 176 * 144 * 2), 0);
  EXPECT_EQ(JQ_CloseStream(handle), 0);
  EXPECT_EQ(JQ_ResetStream(handle), JQ_ERR_ARGUMENT) << "not in stream mode";

  int mode = -1;
  EXPECT_EQ(JQ_GetStreamOpenMode(handle, &mode), 0);
  EXPECT_EQ(mode, 2);
  // A refused mode must leave the old one in place, which the next read confirms.
  EXPECT_EQ(JQ_SetStreamOpenMode(handle, 6), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_GetStreamOpenMode(handle, &mode), 0);
  EXPECT_EQ(mode, 2);
  const uint64_t mark = TmSim_LogNext();
  EXPECT_EQ(JQ_SetStreamOpenMode(handle, 1), 0);
  EXPECT_TRUE(Sent(mark, 0, "DECD", "DELY"));
  EXPECT_EQ(JQ_GetStreamOpenMode(handle, nullptr), JQ_ERR_ARGUMENT);
}

TEST_F(CardChannels, RegionsRoutesAndOutputSettings) {
  EXPECT_EQ(JQ_SetDisplayRegionPosition(0, 1, 0, 0), JQ_ERR_ARGUMENT) << "one region in use";
  EXPECT_EQ(JQ_ClearDisplayRegion(0, 0), -1);
  EXPECT_EQ(JQ_ClearDisplayRegion(0, 1), 0);
  EXPECT_EQ(JQ_SetDisplayRegion(0, 17, kQuarters, 0), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_SetDisplayRegion(0, 1, nullptr, 0), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_SetDisplayRegion(4, 1, kQuarters, 0), JQ_ERR_ARGUMENT) << "display index";
  // A left edge of 18 is moved down to 16 and the width kept, so the right edge is 16 + 336 = 352.
  // The edges count only for accepted records; an odd left edge and a width of 8 are refused.
  struct Case {
    JqRegionRecord record;
    int result;
    int left, right;  // as the DSP placed it
  } cases[] = {
      {{18, 0, 336, 288, {}}, 0, 16, 352},
      {{17, 0, 336, 288, {}}, 6, 0, 0},
      {{0, 0, 8, 288, {}}, 6, 0, 0},
      {{0, 0, 704, 576, {}}, 0, 0, 704},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record.x);
    EXPECT_EQ(JQ_SetDisplayRegion(0, 1, &c.record, 0), c.result);
    if (c.result == 0) {
      TmSimRegionInfo r{};
      ASSERT_EQ(TmSim_RegionInfo(0, 0, &r), 0);
      EXPECT_EQ(r.left, c.left);
      EXPECT_EQ(r.right, c.right);
    }
  }
  ASSERT_EQ(JQ_SetDisplayRegion(0, 4, kQuarters, 0), 0);
  // Only the position changes: the region keeps its height of 288, so its bottom becomes 256 + 288
  // = 544.
  EXPECT_EQ(JQ_SetDisplayRegionPosition(0, 3, 320, 256), 0);
  TmSimRegionInfo moved{};
  ASSERT_EQ(TmSim_RegionInfo(0, 3, &moved), 0);
  EXPECT_EQ(moved.left, 320);
  EXPECT_EQ(moved.bottom, 256 + 288);

  // Routes: port 2 is no port; the same region twice reaches the board once; a decoder
  // of DSP 2 may show on the display of DSP 1.
  EXPECT_EQ(JQ_SetDecoderVideoExtOutput(0, 2, 1, 0, 0, 0), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_SetDecoderVideoExtOutput(0, 0, 1, 0, 4, 0), JQ_ERR_ARGUMENT) << "region not in use";
  EXPECT_EQ(JQ_SetDecoderVideoExtOutput(channels, 0, 1, 0, 0, 0), JQ_ERR_ARGUMENT);
  // Marks the log here so that the count below covers just the next two calls, which ask for the
  // same route through two different functions.
  uint64_t mark = TmSim_LogNext();
  EXPECT_EQ(JQ_SetDecoderVideoExtOutput(0, 0, 1, 0, 1, 0), 0);
  EXPECT_EQ(JQ_SetDecoderVideoOutput(0, 0, 1, 0, 1, 0), 0);
  int connects = 0;
  for (const auto& r : Requests(mark))
    if (r.first == Code("DECD") && r.second == Code("CNTV")) ++connects;
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(JQ_SetDecoderVideoExtOutput(4, 0, 1, 0, 2, 0), 0) << "decoder of DSP 2 on display 0";
  TmSimRegionInfo relayed{};
  ASSERT_EQ(TmSim_RegionInfo(0, 2, &relayed), 0);
  // The simulator counts DSPs from 0, so the second DSP is 1. Decoder 4 is its first, as each DSP
  // carries four.
  EXPECT_EQ(relayed.sourceDsp, 1);
  // A region fed by another source refuses a second: the board's code comes back.
  EXPECT_GT(JQ_SetDecoderVideoExtOutput(5, 0, 1, 0, 2, 0), 0);
  // Region 2 stays taken until decoder 4 lets go of it; only then can decoder 5 be routed there.
  EXPECT_EQ(JQ_SetDecoderVideoExtOutput(4, 0, 0, 0, 0, 0), 0) << "route removed";
  EXPECT_EQ(JQ_SetDecoderVideoExtOutput(5, 0, 1, 0, 2, 0), 0) << "now free";

  mark = TmSim_LogNext();
  EXPECT_EQ(JQ_SetDisplayVideoBrightness(0, 256), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_SetDisplayVideoBrightness(0, 255), 0);
  EXPECT_EQ(JQ_SetVolume(handle, 65536), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_SetVolume(handle, 65535), 0);
  EXPECT_EQ(JQ_SetTVMargin(0, 56, 18, 800, 576), 0);
  EXPECT_TRUE(Sent(mark, 0, "VIDC", "BRIS"));
  EXPECT_TRUE(Sent(mark, 0, "DECD", "VOLM"));
  EXPECT_TRUE(SentSoon(mark, 0, "VIDC", "TVRU")) << "sent without waiting";
  TmSimChannelInfo ci{};
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &ci), 0);
  // The library's range of 0 to 65535 reaches the board as a percentage, so the top value arrives
  // as 100.
  EXPECT_EQ(ci.volume, 100);
  EXPECT_EQ(JQ_SetVideoMode(1, 2), 0);
  int mode = 0;
  EXPECT_EQ(JQ_GetVideoMode(1, &mode), 0);
  EXPECT_EQ(mode, 2) << "VGA on a type-1 DSP";
  EXPECT_EQ(JQ_SetVideoMode(1, 1), 0);
  EXPECT_EQ(JQ_GetVideoMode(1, &mode), 0);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(JQ_GetVideoMode(1, nullptr), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_SetDisplayStandard(0, 1), 0);
  EXPECT_EQ(JQ_SetDefaultVideoStandard(3), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_SetDefaultVideoStandard(1), 0);
  EXPECT_EQ(JQ_Jump(handle, 1), JQ_ERR_ARGUMENT) << "not in file mode";
  EXPECT_EQ(JQ_SetDisplayRegionPosition(9, 0, 0, 0), JQ_ERR_ARGUMENT);
}

TEST_F(CardChannels, RegionBackgroundImageIsScaledToTheBoardsSize) {
  ASSERT_EQ(JQ_SetDisplayRegion(0, 4, kQuarters, 0), 0);
  std::vector<uint8_t> picture(352 * 288 * 3 / 2, 128);
  // Only the luma is raised. Chroma stays at 128, so the image is a plain light grey that a mean
  // can identify.
  std::fill(picture.begin(), picture.begin() + 352 * 288, 200);
  EXPECT_EQ(JQ_FillDisplayRegion(0, 1, picture.data()), 0);
  EXPECT_EQ(JQ_FillDisplayRegion(0, 1, nullptr), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_FillDisplayRegion(0, 4, picture.data()), JQ_ERR_ARGUMENT);
  TmSim_Step(80);
  TmSimOutputInfo info{};
  const auto y = OutputLuma(0, &info);
  // The rectangle lies well inside region 1, which spans 352 to 704 across and 0 to 288 down, so
  // neighbouring regions and scaled edges do not shift the mean.
  EXPECT_NEAR(MeanLuma(y, 720, 400, 20, 700, 260), 200.0, 2.0) << "region 1 shows its image";
  EXPECT_EQ(JQ_ClearDisplayRegion(0, 2), 0);
}

TEST_F(CardChannels, AudioSwitchAndSound) {
  const uint64_t mark = TmSim_LogNext();
  EXPECT_EQ(JQ_SetAudioPreview(handle, 0), 0);
  EXPECT_FALSE(Sent(mark, 0, "GPIO", "ADSW")) << "not the audio-out DSP: nothing changes";
  EXPECT_EQ(JQ_SetAudioPreview(handle, 1), 0);
  EXPECT_TRUE(Sent(mark, 0, "GPIO", "ADSW"));
  EXPECT_EQ(JQ_PlaySound(handle), 0);
  TmSimChannelInfo ci{};
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &ci), 0);
  EXPECT_EQ(ci.audioOn, 1);
  EXPECT_EQ(JQ_StopSound(handle), 0);
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &ci), 0);
  EXPECT_EQ(ci.audioOn, 0);
  EXPECT_EQ(JQ_SetDecoderAudioOutput(0, 0, 0), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_SetDecoderAudioOutput(0, 1, 0), 0);
  // Decoder indexes run from 0 to 15, so the channel count itself is the first invalid one.
  EXPECT_EQ(JQ_SetDecoderAudioOutput(channels, 1, 0), JQ_ERR_ARGUMENT);
}

TEST_F(CardChannels, CaptureFileCopiesTheStreamInput) {
  const auto dir = tavix::test::MakeTempDir("cap");
  const auto path = dir / "a" / "b" / "cap.dat";
  ASSERT_EQ(JQ_OpenStream(handle, 0, 0), 0);
  EXPECT_EQ(JQ_StartCapFile(handle, nullptr), JQ_ERR_ARGUMENT);
  tavix::test::WriteFile(dir / "plain", "x");
  // A plain file stands where a folder is needed, so the path cannot be made. The failed start
  // must not block the good one that follows.
  EXPECT_EQ(JQ_StartCapFile(handle, (dir / "plain" / "c.dat").string().c_str()), JQ_ERR_FILE);
  ASSERT_EQ(JQ_StartCapFile(handle, path.string().c_str()), 0);
  std::vector<uint8_t> bytes(5000);
  // The pattern runs through all 256 byte values before it repeats, so a lost or doubled byte
  // shows in the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(JQ_InputData(handle, bytes.data(), 5000), 5000);
  // The capture is closed before the file is read, so buffered bytes have reached it.
  EXPECT_EQ(JQ_StopCapFile(handle), 0);
  EXPECT_EQ(JQ_StopCapFile(handle), 0) << "none open";
  EXPECT_EQ(tavix::test::ReadFile(path), std::string(bytes.begin(), bytes.end()));
}


// The poster is a plain function pointer and cannot carry state, so the message is recorded in
// globals. They are atomic because the message may come from the playback thread while the test
// polls.
std::atomic<int> g_endMessages{0};
std::atomic<intptr_t> g_endWindow{0};
std::atomic<uint32_t> g_endMessage{0};
void RecordEnd(intptr_t window, uint32_t message, intptr_t, intptr_t) {
  g_endWindow = window;
  g_endMessage = message;
  // Counted last: once the polling loop sees the count change, the window and message are already
  // stored.
  ++g_endMessages;
}

TEST_F(CardChannels, FilePlaybackPositionsSpeedAndTheEndMessage) {
  std::vector<int64_t> offsets;
  const auto path = WriteJqav("play.jqav", JqavBytes(JqavSpec{}, &offsets));
  int value = -1;
  EXPECT_EQ(JQ_GetFileTotalFrames(handle, &value), JQ_ERR_ARGUMENT) << "not in file mode";
  EXPECT_EQ(JQ_SetSpeed(handle, 1), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_OpenFile(handle, nullptr), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_OpenFile(handle, "/nonexistent/x.jqav"), JQ_ERR_FILE);
  ASSERT_EQ(JQ_OpenFile(handle, path.string().c_str()), 0);
  // The index is built after JQ_OpenFile returns, so the totals and positions below are asked for
  // only once it is ready.
  ASSERT_EQ(CardLinkTest_WaitIndex(handle, 5000), 1);
  ASSERT_EQ(JQ_GetFileTotalFrames(handle, &value), 0);
  EXPECT_EQ(value, 250);
  ASSERT_EQ(JQ_GetFileTime(handle, &value), 0);
  EXPECT_EQ(value, 10);
  JqTime start{}, end{};
  // The times agree with the counts: 250 frames in 10 seconds are 25 a second, from second 30 to
  // second 40.
  ASSERT_EQ(JQ_GetFileAbsoluteTime(handle, &start, &end), 0);
  EXPECT_EQ(start.second, 30);
  EXPECT_EQ(end.second, 40);
  EXPECT_EQ(JQ_GetFileAbsoluteTime(handle, nullptr, nullptr), JQ_ERR_ARGUMENT);
  // Positions are percentages, so 101 is the first value past the end.
  EXPECT_EQ(JQ_SetPlayPos(handle, 101), JQ_ERR_ARGUMENT);
  ASSERT_EQ(JQ_SetPlayPos(handle, 50), 0);
  ASSERT_EQ(JQ_GetPlayPos(handle, &value), 0);
  EXPECT_EQ(value, 50);
  EXPECT_EQ(JQ_LocateByFrameNumber(handle, 251), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_LocateByFrameNumber(handle, 100), 0);
  // One second before the file starts, which is outside its range.
  JqTime early = start;
  early.second = 29;
  EXPECT_EQ(JQ_LocateByAbsoluteTime(handle, early), JQ_ERR_ARGUMENT);
  EXPECT_EQ(JQ_LocateByAbsoluteTime(handle, start), 0);
  EXPECT_EQ(JQ_Jump(handle, 1), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_SetJumpInterval(handle, 1), JQ_ERR_UNSUPPORTED);
  EXPECT_EQ(JQ_GetCurrentFrameRate(handle, &value), 0);
  EXPECT_EQ(JQ_GetCurrentFrameRate(handle, nullptr), JQ_ERR_ARGUMENT);

  // Speed, single step and pause reach the DSP.
  EXPECT_EQ(JQ_SetSpeed(handle, 5), JQ_ERR_ARGUMENT);
  ASSERT_EQ(JQ_SetSpeed(handle, -4), 0);
  ASSERT_EQ(JQ_GetSpeed(handle, &value), 0);
  EXPECT_EQ(value, -4);
  TmSimChannelInfo ci{};
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &ci), 0);
  EXPECT_EQ(ci.speedMode, 255) << "single step";
  ASSERT_EQ(JQ_SetSpeed(handle, 2), 0);
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &ci), 0);
  EXPECT_EQ(ci.speedMode, 104);
  // Back to normal speed, so that the playback below is not left at double speed.
  ASSERT_EQ(JQ_SetSpeed(handle, 0), 0);

  EXPECT_EQ(JQ_Stop(handle), JQ_ERR_REFUSED) << "nothing playing";
  JQ_SetMessagePoster(RecordEnd);
  // The counter is a global and may hold a value from an earlier run.
  g_endMessages = 0;
  ASSERT_EQ(JQ_SetFileEndMsg(handle, 0x4242, 0x1234), 0);
  // The locate calls above moved the position, so it is set back to play the file from its start.
  ASSERT_EQ(JQ_SetPlayPos(handle, 0), 0);
  ASSERT_EQ(JQ_Play(handle), 0);
  EXPECT_EQ(JQ_Play(handle), JQ_ERR_REFUSED) << "already playing";
  // The thread starts the play channel before it sends the file's first bytes.
  TmSimCounters counters{};
  // The comma expression refreshes the counters before each test of them. The loop waits up to 400
  // * 5 ms = 2 s of real time for the playback thread to send something.
  for (int i = 0; i < 400 && (TmSim_GetCounters(0, &counters), counters.streamBytes == 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GT(counters.streamBytes, 0u);
  ASSERT_EQ(JQ_Pause(handle, 1), 0);
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &ci), 0);
  EXPECT_EQ(ci.runState, 2);
  ASSERT_EQ(JQ_Pause(handle, 0), 0);
  // Both clocks have to move: the step advances the board, and the sleep gives the playback thread
  // real time to refill it.
  for (int i = 0; i < 3000 && g_endMessages.load() == 0; ++i) {
    TmSim_Step(40);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(g_endMessages.load(), 1) << "the end of the file is told once";
  EXPECT_EQ(g_endWindow.load(), 0x4242);
  EXPECT_EQ(g_endMessage.load(), 0x1234u);
  EXPECT_EQ(JQ_GetPlayedFrames(handle, &value), 0);
  EXPECT_GE(value, 0);
  // Stop still succeeds after the thread has run out, whereas it was refused when playback had not
  // been started.
  EXPECT_EQ(JQ_Stop(handle), 0) << "the thread ended by itself";
  EXPECT_EQ(JQ_CloseFile(handle), 0);
  EXPECT_EQ(JQ_GetFileTotalFrames(handle, &value), JQ_ERR_ARGUMENT);
  // Unhooks the recorder so that later playback does not call it.
  JQ_SetMessagePoster(nullptr);

  // A file that is not playing closes, and another opens.
  ASSERT_EQ(JQ_OpenFile(handle, path.string().c_str()), 0);
  EXPECT_EQ(JQ_CloseFile(handle), 0);
  EXPECT_EQ(JQ_CloseFile(handle), 0) << "none open";
  ASSERT_EQ(JQ_OpenFile(handle, path.string().c_str()), 0);
  EXPECT_EQ(JQ_OpenStream(handle, 0, 0), 0) << "stream mode closes the file";
  EXPECT_EQ(JQ_GetFileTime(handle, &value), JQ_ERR_ARGUMENT);
}


// A video wall: display 0 split in 9 and in 16 regions, fed by four decoders of DSP 1 and
// two of DSP 2 (relayed), each showing another camera channel of devsim.
TEST_F(CardChannels, NineAndSixteenSplitsWithRelays) {
  std::vector<JqRegionRecord> nine, sixteen;
  // 704 does not divide by three, so the last column takes the remainder: 234 + 234 + 236 = 704.
  const int x9[3] = {0, 234, 468}, w9[3] = {234, 234, 236}, y9[3] = {0, 192, 384};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) nine.push_back({x9[c], y9[r], w9[c], 192, {}});
  for (int r = 0; r < 16; ++r) sixteen.push_back({176 * (r % 4), 144 * (r / 4), 176, 144, {}});
  const int decoders[6] = {0, 1, 2, 3, 4, 5};  // indexes 4 and 5 are on DSP 2
  std::vector<std::unique_ptr<devsim::SyntheticVideo>> cameras;
  for (int k = 0; k < 6; ++k) {
    int h = 0;
    ASSERT_EQ(JQ_ChannelOpen(decoders[k], &h), 0);
    ASSERT_EQ(JQ_OpenStream(h, 0, 0), 0);
    cameras.push_back(devsim::SyntheticVideo::Create({"Wall", k, 1, 352, 288, 25, 25, 0}));
    ASSERT_TRUE(cameras.back());
  }
  struct Split {
    const char* name;
    const std::vector<JqRegionRecord>* regions;
  } splits[] = {{"split9", &nine}, {"split16", &sixteen}};
  // Shared by both splits, so the cameras' time runs on and the second split does not feed
  // pictures older than the first.
  int64_t t = 1781518830000;
  for (const auto& split : splits) {
    SCOPED_TRACE(split.name);
    ASSERT_EQ(JQ_SetDisplayRegion(0, static_cast<int>(split.regions->size()), split.regions->data(), 0), 0);
    for (int k = 0; k < 6; ++k) ASSERT_EQ(JQ_SetDecoderVideoExtOutput(decoders[k], 0, 1, 0, k, 0), 0);
    for (int i = 0; i < 30; ++i, t += 40) {
      for (int k = 0; k < 6; ++k) {
        devsim::SyntheticFrame frame;
        ASSERT_TRUE(cameras[static_cast<size_t>(k)]->Encode(t, &frame));
        size_t at = 0;
        for (int tries = 0; at < frame.bytes.size() && tries < 200; ++tries) {
          // Written with the handle worked out as index plus one. What the board did not take is
          // offered again after a step.
          const int n = JQ_InputData(decoders[k] + 1, frame.bytes.data() + at, static_cast<int>(frame.bytes.size() - at));
          ASSERT_GE(n, 0);
          at += static_cast<size_t>(n);
          if (at < frame.bytes.size()) TmSim_Step(10);
        }
      }
      // One step after all six cameras have been fed, which keeps the decoders level with each
      // other in board time.
      TmSim_Step(40);
    }
    TmSim_Step(200);
    for (int k = 0; k < 6; ++k) {
      TmSimRegionInfo r{};
      ASSERT_EQ(TmSim_RegionInfo(0, static_cast<uint32_t>(k), &r), 0);
      EXPECT_EQ(r.sourceDsp, k < 4 ? 0 : 1) << k;
      EXPECT_GT(r.frames, 0u) << "region " << k << " shows its camera";
    }
    const auto png = tavix::test::ArtefactFolder("cardlink") / (std::string(split.name) + ".png");
    EXPECT_EQ(TmSim_SaveOutputPng(0, png.string().c_str()), 0);
    // The routes are taken down before the display is split again, so the next round starts with
    // free regions and free decoders.
    for (int k = 0; k < 6; ++k) ASSERT_EQ(JQ_SetDecoderVideoExtOutput(decoders[k], 0, 0, 0, 0, 0), 0);
  }
}


// A DSP that stops answering during file playback: the stop is seen, the file closes and
// the release does not hang.
TEST_F(CardChannels, FilePlaybackStopsWhenTheDspFallsSilent) {
  TmSim_UseSteppedClock(0);  // the board layer's waits for the silent DSP run out in real time
  JqavSpec spec;
  // Long enough to be still playing when the fault is set: 3000 frames of 200 payload bytes are at
  // least 600000 bytes.
  spec.frames = 3000;
  spec.payload = 200;
  const auto path = WriteJqav("silent.jqav", JqavBytes(spec));
  ASSERT_EQ(JQ_OpenFile(handle, path.string().c_str()), 0);
  ASSERT_EQ(JQ_Play(handle), 0);
  TmSimCounters counters{};
  for (int i = 0; i < 400 && (TmSim_GetCounters(0, &counters), counters.streamBytes == 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Set only after the first bytes have gone out, so the DSP falls silent in the middle of
  // playback and not during its start.
  TmSim_SetFault(0, TmFaultSilent, -1);
  int stop = JQ_Stop(handle);
  // Stop reports busy while the thread is still held in a wait for the DSP, so it is asked again,
  // at most ten more times.
  for (int i = 0; i < 10 && stop == JQ_ERR_BUSY; ++i) stop = JQ_Stop(handle);
  EXPECT_EQ(stop, 0) << "the file-play thread ends";
  EXPECT_EQ(JQ_CloseFile(handle), 0);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(JQ_ReleaseDecDevice(), 0);
  // A generous bound: waits for the silent DSP may run out one after another, but the release must
  // come to an end.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(60));
}

}  // namespace
}  // namespace tavix::cardlink::test
