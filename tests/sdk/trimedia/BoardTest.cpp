// The software decode board: card shapes, image loading, the message protocol, the display
// output fed by a device stream, regions, outputs, brightness, addresses and faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>

#include "sim/devsim/SyntheticVideo.h"
#include "tests/sdk/trimedia/TestHost.h"
#include "tests/support/Artefacts.h"

namespace tavix::trimedia::test {
namespace {

// One card of type 1, which gives four DSPs numbered 0 to 3.
constexpr const char* kFourType1 = "[Board]\nBoards=1\nType=1\n";

// Fixture for the simulated board, whose faults, clock and card layout are global to the process.
// Each test therefore begins with no faults and a stepped clock, under which board time moves on
// through TmSim_Step, and TearDown puts the global state back.
class TrimediaBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    TmSim_ClearFaults();
    TmSim_UseSteppedClock(1);
  }
  void TearDown() override {
    // The host goes first, while the DSP it holds still exists; the board file loaded afterwards
    // has no cards at all.
    host.reset();
    TmSim_ClearFaults();
    TmSim_LoadBoardFile(WriteBoardFile("trimedia-none.ini", "[Board]\nBoards=0\n").c_str());
    TmSim_UseSteppedClock(0);
  }
  // A started type-1 DSP 0, synchronised (RPCA and STUP seen).
  void StartDsp(const std::string& board = kFourType1, std::vector<std::string> args = {}) {
    // Loading returns the number of DSPs, so 0 means that the file gave no card. This must come
    // before the host, which opens DSP 0.
    ASSERT_EQ(TmSim_LoadBoardFile(WriteBoardFile("trimedia-test.ini", board).c_str()) > 0, true);
    host = std::make_unique<TestHost>(0);
    ASSERT_EQ(host->Start(args), 0);
    ASSERT_TRUE(host->AwaitCode(Code("STUP")));
    TmSim_Settle(2000);
  }
  // The regions of the display as rectangles, each request's error word.
  uint32_t RegionRequest(uint32_t op, uint32_t region, std::array<uint32_t, 4> rect, uint32_t word9 = 0) {
    // The request and its answer share these twelve words: word 2 is the region, words 3 to 6 its
    // left, top, right and bottom, word 9 the colour for COLR. The DSP leaves its result in word
    // 11: 0 for success, 6 for a bad region or rectangle.
    uint32_t w[12] = {0, 0, region, rect[0], rect[1], rect[2], rect[3], 0, 0, word9, 0, 0};
    EXPECT_EQ(host->Call(Code("DECD"), op, 0, 0, w, sizeof w), 0);
    return w[11];
  }
  // Ties a play channel's port to a region of the display. Word 0 names the display's DSP, here 0.
  // Besides the errors of RegionRequest the answer may be 10, when the region already has another
  // source.
  uint32_t Connect(uint32_t channel, uint32_t port, uint32_t region, std::array<uint32_t, 4> rect) {
    uint32_t w[12] = {0, 0, region, rect[0], rect[1], rect[2], rect[3], 0, 0, 0, 0, 0};
    EXPECT_EQ(host->Call(Code("DECD"), Code("CNTV"), channel, port, w, sizeof w), 0);
    return w[11];
  }
  // The parameter type accepts only an array of five characters, so an operation name that is not
  // four letters long fails to compile.
  void Vidc(const char (&op)[5], std::vector<uint32_t> payload) {
    ASSERT_EQ(host->Call(Code("VIDC"), Code(op), 0, 0, payload.data(), static_cast<uint32_t>(payload.size() * 4)), 0);
  }
  // A fresh picture of the output after the requests so far.
  std::vector<uint8_t> Output(TmSimOutputInfo* info) {
    TmSimOutputInfo before{};
    TmSim_OutputInfo(0, &before);
    // Stepping 80 ms must bring at least one new output picture, checked below through the frame
    // counter. Reading without the step could return a picture composed before the last request.
    TmSim_Step(80);
    // A call without a buffer returns the size needed, the next one fills it. The luma plane lies
    // first in I420, which is why MeanLuma can index the result directly.
    std::vector<uint8_t> planes(TmSim_ReadOutput(0, TmPixelI420, nullptr, 0, nullptr));
    TmSim_ReadOutput(0, TmPixelI420, planes.data(), planes.size(), info);
    EXPECT_GT(info->frames, before.frames);
    return planes;
  }
  // Averages the half-open rectangle from (x0, y0) up to but not including (x1, y1), in a plane
  // whose rows are width bytes apart. The rectangle must not be empty, as its area is the divisor.
  static double MeanLuma(const std::vector<uint8_t>& y, uint32_t width, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int yy = y0; yy < y1; ++yy)
      for (int xx = x0; xx < x1; ++xx) sum += y[static_cast<size_t>(yy) * width + static_cast<size_t>(xx)];
    return sum / ((x1 - x0) * (y1 - y0));
  }
  // A started DSP whose play channel 1 (fed through `remote`) shows in region 0, the
  // upper-left quarter; region 1, the lower-right quarter, is blue.
  void StreamInTheUpperLeftQuarter(std::unique_ptr<devsim::SyntheticVideo>& video, uint32_t& remote) {
    // Regions use a 704 x 576 grid that is stretched over the 720-pixel output, so the edge at 352
    // lands at 352 * 720 / 704 = 360. A fatal failure in here returns only to the caller, which is
    // why the tests check video again.
    StartDsp();
    video = devsim::SyntheticVideo::Create({"Soft board", 0, 1, 352, 288, 25, 25, 0});
    ASSERT_TRUE(video);
    ASSERT_EQ(host->OpenEndpoint(0, &remote), 0);
    ASSERT_EQ(Connect(0, 0, 0, {0, 0, 352, 288}), 0u);
    ASSERT_EQ(RegionRequest(Code("COLR"), 1, {0, 0, 0, 0}, 0x2040A0), 0u);
    ASSERT_EQ(RegionRequest(Code("DPRT"), 1, {352, 288, 704, 576}), 0u);
  }
  std::vector<TmSimMessage> Log(uint64_t from) {
    std::vector<TmSimMessage> entries(4096);
    // Shrinks the list to the entries actually read; at most 4096 are fetched in one go.
    entries.resize(TmSim_ReadLog(from, entries.data(), static_cast<uint32_t>(entries.size())));
    return entries;
  }

  std::unique_ptr<TestHost> host;
};

TEST_F(TrimediaBoard, CardShapesFollowTheBoardFile) {
  // The table covers the defaults and limits: a missing Type means type 1, a [Board1] section
  // overrides the second card alone, nine boards are held to four cards, and a missing file gives
  // none. An unknown Type still yields a working card with a device word of its own.
  struct Case {
    const char* file;
    uint32_t dsps;
    std::vector<uint32_t> devices;  // of DSPs 0, 4, ...
  } cases[] = {
      {"[Board]\nBoards=1\nType=1\n", 4, {TMMAN_DEVICE_TYPE1}},
      {"[Board]\nBoards=2\n", 8, {TMMAN_DEVICE_TYPE1, TMMAN_DEVICE_TYPE1}},
      {"[Board]\nBoards=1\nType=0\n", 4, {TMMAN_DEVICE_TYPE0}},
      {"[Board]\nBoards=2\nType=1\n[Board1]\nType=0\n", 8, {TMMAN_DEVICE_TYPE1, TMMAN_DEVICE_TYPE0}},
      {"[Board]\nBoards=9\n", 16, {TMMAN_DEVICE_TYPE1, TMMAN_DEVICE_TYPE1, TMMAN_DEVICE_TYPE1, TMMAN_DEVICE_TYPE1}},
      {"[Board]\nBoards=1\nType=7\n", 4, {0x12345678u}},
      {"[Board]\nBoards=0\n", 0, {}},
      {nullptr, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    std::string path = c.file ? WriteBoardFile("trimedia-shape.ini", c.file) : "/nonexistent/trimedia.ini";
    EXPECT_EQ(TmSim_LoadBoardFile(path.c_str()), c.dsps);
    EXPECT_EQ(tmmanDSPGetNum(), c.dsps);
    for (size_t b = 0; b < c.devices.size(); ++b) {
      for (uint32_t d = 0; d < 4; ++d) {
        tmmanHandle h = 0;
        // DSPs are numbered through all cards, four to each: DSP 2 of card 1 is index 6.
        ASSERT_EQ(tmmanDSPOpen(static_cast<uint32_t>(b * 4 + d), &h), 0);
        tmmanWord info[21];
        ASSERT_EQ(tmmanDSPGetInfo(h, info), 0);
        EXPECT_EQ(info[tmmanInfoDeviceVendor], c.devices[b]);
        EXPECT_GE(info[tmmanInfoSdramSize], 0x100000u);
        uint32_t status = 0;
        EXPECT_EQ(tmmanDSPGetStatus(h, &status), 0);
        EXPECT_EQ(status, static_cast<uint32_t>(tmmanDSPStatusStopped));
        EXPECT_EQ(tmmanDSPClose(h), 0);
      }
    }
    tmmanHandle h = 0;
    // The count itself is the first index out of range. With no cards, that makes even index 0
    // refused.
    EXPECT_EQ(tmmanDSPOpen(c.dsps, &h), tmmanErrBadIndex);
  }
  // The PC-screen buffer has the size the file gives (152064 by default).
  TmSim_LoadBoardFile(WriteBoardFile("trimedia-shape.ini", kFourType1).c_str());
  tmmanHandle h = 0;
  ASSERT_EQ(tmmanDSPOpen(0, &h), 0);
  void* mapped = nullptr;
  uint32_t physical = 0, size = 0;
  uintptr_t cookie = 0;
  EXPECT_EQ(tmmanGetPscreenDmaBuffer(h, &mapped, &physical, &size, &cookie), 0);
  EXPECT_EQ(size, 152064u);
  EXPECT_NE(cookie, 0u);
  tmmanDSPClose(h);
}

TEST_F(TrimediaBoard, LoadTakesOnlyTheShippedImages) {
  TmSim_LoadBoardFile(WriteBoardFile("trimedia-load.ini", kFourType1).c_str());
  // The process id in the name keeps test runs at the same time from sharing a folder.
  auto folder = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-trimedia-images");
  std::filesystem::create_directories(folder);
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(folder / name) << text;
    return (folder / name).string();
  };
  // The file's own name counts as well as its text: other.out holds the same lines as the accepted
  // decodecard.out and is refused. So is a decodecard-1700.out that states version 1.00.
  struct Case {
    std::string path;
    int result;
  } cases[] = {
      {ImagePath(TMMAN_IMAGE_TYPE0), 0},
      {ImagePath(TMMAN_IMAGE_TYPE1), 0},
      {write("decodecard.out", "TAVIX TRIMEDIA IMAGE\nname=decodecard.out\nversion=2.16\n"), 0},
      {write("decodecard-1700.out", "TAVIX TRIMEDIA IMAGE\nname=decodecard-1700.out\nversion=1.00\n"), tmmanErrImage},
      {write("other.out", "TAVIX TRIMEDIA IMAGE\nname=decodecard.out\nversion=2.16\n"), tmmanErrImage},
      {write("garbage.out", std::string(5000, 'x')), tmmanErrImage},
      {(folder / "missing.out").string(), tmmanErrImage},
  };
  tmmanHandle h = 0;
  ASSERT_EQ(tmmanDSPOpen(0, &h), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(tmmanDSPLoad(h, constTMManDefault, c.path.c_str()), c.result);
  }
  EXPECT_EQ(tmmanDSPLoad(h, constTMManDefault, nullptr), tmmanErrImage);
  // The fault refuses twice; the third load goes through.
  TmSim_SetFault(0, TmFaultLoadRefused, 2);
  EXPECT_EQ(tmmanDSPLoad(h, constTMManDefault, ImagePath(TMMAN_IMAGE_TYPE1).c_str()), tmmanErrImage);
  EXPECT_EQ(tmmanDSPLoad(h, constTMManDefault, ImagePath(TMMAN_IMAGE_TYPE1).c_str()), tmmanErrImage);
  EXPECT_EQ(tmmanDSPLoad(h, constTMManDefault, ImagePath(TMMAN_IMAGE_TYPE1).c_str()), 0);
  tmmanDSPClose(h);
  // Starting needs a loaded image.
  TmSim_LoadBoardFile(WriteBoardFile("trimedia-load.ini", kFourType1).c_str());
  // DSP 1 has had no load since the board file was read again, so it has nothing to start.
  ASSERT_EQ(tmmanDSPOpen(1, &h), 0);
  EXPECT_EQ(tmmanDSPStart(h), tmmanErrImage);
  tmmanDSPClose(h);
}

TEST_F(TrimediaBoard, FirstMessageIsRpcaThenStupAndAlivEveryTwoSeconds) {
  // Taken before the start, so that the log read below also covers whatever the DSP sends while
  // starting.
  uint64_t from = TmSim_LogNext();
  StartDsp();
  auto messages = host->Messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[0].words[1], Code("RPCA"));
  EXPECT_EQ(messages[0].words[2], 4096u);
  EXPECT_EQ(messages[1].words[1], Code("STUP"));
  uint64_t start = TmClockNowMs();
  TmSim_Step(10000);
  std::vector<uint64_t> alive;
  for (const auto& entry : Log(from))
    if (entry.direction == TmLogToHost && entry.words[1] == Code("ALIV")) alive.push_back(entry.boardMs - start);
  // Ten seconds of stepped time at one ALIV per 2000 ms give exactly five; a real clock would not
  // allow so strict a count.
  ASSERT_EQ(alive.size(), 5u) << ::testing::PrintToString(alive);
  for (size_t i = 1; i < alive.size(); ++i) EXPECT_EQ(alive[i] - alive[i - 1], 2000u);
  // The DSP's version and its console line.
  uint32_t version[2] = {};
  ASSERT_EQ(host->Call(Code("MISC"), Code("VRSN"), 0, 0, version, sizeof version), 0);
  EXPECT_EQ(version[0], 2u);
  EXPECT_EQ(version[1], 17u);
  bool console = false;
  for (const auto& m : host->Messages())
    if (m.words[1] == Code("JQCT") && m.words[2] == Code("PRNT"))
      console = std::string(reinterpret_cast<const char*>(m.payload.data())).find("4 play channels") != std::string::npos;
  EXPECT_TRUE(console);
}

// A device stream (devsim's picture) fed at message level to play channel 1, shown in the
// upper-left quarter of display 0.
TEST_F(TrimediaBoard, DeviceStreamShowsInARegionOfTheDisplay) {
  std::unique_ptr<devsim::SyntheticVideo> video;
  uint32_t remote = 0;
  StreamInTheUpperLeftQuarter(video, remote);
  ASSERT_TRUE(video);
  // The channel is started only after the helper has opened its endpoint and connected its region.
  ASSERT_EQ(host->Call(Code("DECD"), Code("STAR"), 0, 0), 0);
  const int64_t t0 = 1781518830000;
  for (int i = 0; i < 30; ++i) {
    devsim::SyntheticFrame frame;
    ASSERT_TRUE(video->Encode(t0 + i * 40, &frame));
    ASSERT_EQ(host->FeedStream(remote, frame.bytes.data(), frame.bytes.size()), 0);
    // Each picture is followed by 40 ms of board time, the spacing of its timestamps at 25
    // pictures a second.
    TmSim_Step(40);
  }
  TmSimRegionInfo region{};
  ASSERT_EQ(TmSim_RegionInfo(0, 0, &region), 0);
  EXPECT_EQ(region.sourceDsp, 0);
  EXPECT_EQ(region.sourceChannel, 0);
  // The region may show fewer pictures than the channel decodes, so 20 of 30 are enough here,
  // while the decoded count below must be exact. The last stamp must still be that of picture 29,
  // t0 + 1160.
  EXPECT_GE(region.frames, 20u);
  EXPECT_EQ(region.lastStampMs, t0 + 29 * 40);
  TmSimChannelInfo channel{};
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &channel), 0);
  EXPECT_EQ(channel.decoded, 30u);
  TmSimOutputInfo info{};
  auto planes = Output(&info);
  ASSERT_EQ(info.width, 720u);
  ASSERT_EQ(info.height, 576u);
  // The picture's quarter has texture; the other quarters are the background colours.
  double picture = MeanLuma(planes, info.width, 0, 0, 360, 288);
  EXPECT_GT(picture, 30.0);
  // The probe stays 10 pixels or so inside the quarter, away from the scaled edges. Black is 16 in
  // video-range luma.
  EXPECT_NEAR(MeanLuma(planes, info.width, 370, 10, 710, 280), 16.0, 0.5);
  double blue = MeanLuma(planes, info.width, 370, 300, 710, 570);
  // Luma of the colour 0x2040A0 in integer arithmetic: 66 * 32 + 129 * 64 + 25 * 160 + 128 =
  // 14496, shifted right by 8 gives 56, and the offset of 16 makes 72.
  EXPECT_NEAR(blue, ((66 * 0x20 + 129 * 0x40 + 25 * 0xA0 + 128) >> 8) + 16, 1.0);
  auto png = tavix::test::ArtefactFolder("trimedia") / "stream-region0.png";
  EXPECT_EQ(TmSim_SaveOutputPng(0, png.string().c_str()), 0);
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

TEST_F(TrimediaBoard, OnlyRegionsWithSomethingNewAreDrawnAgain) {
  // Region 0 shows the stream, region 1 a colour, region 2 a colour drawn over region 0.
  std::unique_ptr<devsim::SyntheticVideo> video;
  uint32_t remote = 0;
  StreamInTheUpperLeftQuarter(video, remote);
  ASSERT_TRUE(video);
  ASSERT_EQ(RegionRequest(Code("COLR"), 2, {0, 0, 0, 0}, 0xFFFFFF), 0u);
  ASSERT_EQ(RegionRequest(Code("DPRT"), 2, {0, 0, 96, 96}), 0u);
  ASSERT_EQ(host->Call(Code("DECD"), Code("STAR"), 0, 0), 0);
  // Reads the counters afresh at each call, so that the expectations below compare the present
  // state with settled.
  auto counters = [] {
    TmSimCounters c{};
    TmSim_GetCounters(0, &c);
    return c;
  };
  TmSimOutputInfo info{};
  // Lets the drawing caused by the setup finish. The baseline taken after it would otherwise
  // include that work, and the differences below would be off.
  Output(&info);
  const TmSimCounters settled = counters();
  // Nothing new: the output's pictures go on, nothing is drawn.
  TmSimOutputInfo later{};
  Output(&later);
  Output(&later);
  EXPECT_GT(later.frames, info.frames);
  EXPECT_EQ(counters().composedRegions, settled.composedRegions);
  EXPECT_EQ(counters().wholeCompositions, settled.wholeCompositions);

  // One picture of the stream: its region, and the region over it, are drawn again.
  const int64_t t0 = 1781518830000;
  devsim::SyntheticFrame frame;
  ASSERT_TRUE(video->Encode(t0, &frame));
  ASSERT_EQ(host->FeedStream(remote, frame.bytes.data(), frame.bytes.size()), 0);
  TmSim_Step(40);
  TmSim_Settle(2000);
  TmSimChannelInfo channel{};
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &channel), 0);
  ASSERT_EQ(channel.decoded, 1u);
  auto planes = Output(&later);
  // Two regions, not three: region 2 overlaps the stream's region and must be drawn again on top
  // of it, while region 1 lies elsewhere and is left alone.
  EXPECT_EQ(counters().composedRegions, settled.composedRegions + 2);
  EXPECT_EQ(counters().wholeCompositions, settled.wholeCompositions);
  // Region 2 ends at 96 on the grid, about 98 on the output, so a probe up to 90 sees only its
  // white, 235 in video range. The stream is probed from 120 on, clear of it.
  EXPECT_NEAR(MeanLuma(planes, later.width, 0, 0, 90, 90), 235.0, 1.0) << "the later region stays on top";
  EXPECT_GT(MeanLuma(planes, later.width, 120, 120, 340, 280), 30.0);

  // A new colour draws its region alone; a new rectangle draws the whole output.
  ASSERT_EQ(RegionRequest(Code("COLR"), 1, {0, 0, 0, 0}, 0x808080), 0u);
  Output(&later);
  // Counted from the same baseline: the two regions drawn for the stream picture and one for the
  // new colour.
  EXPECT_EQ(counters().composedRegions, settled.composedRegions + 3);
  ASSERT_EQ(RegionRequest(Code("DPRT"), 1, {352, 0, 704, 288}), 0u);
  planes = Output(&later);
  // Moving a region uncovers its old place, which belongs to no region now, so redrawing region 1
  // alone would leave the old colour there.
  EXPECT_EQ(counters().wholeCompositions, settled.wholeCompositions + 1);
  EXPECT_NEAR(MeanLuma(planes, later.width, 370, 300, 710, 570), 16.0, 0.5) << "the old place is background";
}

TEST_F(TrimediaBoard, RegionsLieOnTheSixteenPixelGrid) {
  StartDsp();
  // Edges must be multiples of 16, lie within 704 x 576 and be in order. 720 is a multiple of 16
  // (45 * 16) but too wide; {32, 32, 16, 64} has its right edge left of its left one. The all-zero
  // rectangle is accepted.
  struct Case {
    std::array<uint32_t, 4> rect;
    uint32_t error;
  } cases[] = {
      {{16, 0, 352, 288}, 0}, {{18, 0, 354, 288}, 6}, {{0, 0, 8, 288}, 6},   {{0, 0, 720, 576}, 6},
      {{0, 0, 704, 576}, 0},  {{0, 0, 0, 0}, 0},      {{32, 32, 16, 64}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rect));
    // The same rules are checked on both paths that set a rectangle: directly on region 2, and
    // through a connection on region 3.
    EXPECT_EQ(RegionRequest(Code("DPRT"), 2, c.rect), c.error);
    EXPECT_EQ(Connect(1, 0, 3, c.rect), c.error);
    if (c.error == 0) {
      TmSimRegionInfo region{};
      ASSERT_EQ(TmSim_RegionInfo(0, 2, &region), 0);
      EXPECT_EQ(region.left, static_cast<int32_t>(c.rect[0]));
      EXPECT_EQ(region.right, static_cast<int32_t>(c.rect[2]));
    }
  }
  // A region with a source refuses a second one; the same port may connect again.
  EXPECT_EQ(Connect(2, 0, 3, {0, 0, 352, 288}), 10u);
  EXPECT_EQ(Connect(1, 0, 3, {0, 0, 352, 288}), 0u);
  // Regions run from 0 to 15, so 16 is the first number out of range, even with a valid rectangle.
  EXPECT_EQ(RegionRequest(Code("DPRT"), 16, {0, 0, 16, 16}), 6u);
}

TEST_F(TrimediaBoard, OutputStandardsMarginsAndVga) {
  // TVRU margins are given on an 800 x 600 scale: 80 becomes 80 * 720 / 800 = 72, 720 becomes 648,
  // and 540 becomes 518 of 576 lines. An edge at 801 is outside that scale, so the request changes
  // nothing. In VGA mode the picture fills all of 800 x 600 in spite of the margins, and a type 0
  // card ignores the switch to VGA.
  struct Case {
    const char* name;
    const char* board;
    std::vector<std::pair<std::string, std::vector<uint32_t>>> requests;
    std::vector<std::string> arguments;
    uint32_t width, height;
    int x0, y0, x1, y1;  // where a full-screen white region lands
  } cases[] = {
      {"PAL", kFourType1, {}, {}, 720, 576, 0, 0, 720, 576},
      {"NTSC", kFourType1, {{"STAD", {1}}}, {}, 720, 480, 0, 0, 720, 480},
      {"NTSC from the start", kFourType1, {}, {"-NTSC"}, 720, 480, 0, 0, 720, 480},
      {"back to PAL", kFourType1, {{"STAD", {0}}}, {"-NTSC"}, 720, 576, 0, 0, 720, 576},
      {"margins", kFourType1, {{"TVRU", {80, 60, 720, 540}}}, {}, 720, 576, 72, 56, 648, 518},
      {"margins off the picture ignored", kFourType1, {{"TVRU", {0, 0, 801, 600}}}, {}, 720, 576, 0, 0, 720, 576},
      {"VGA on type 1", kFourType1, {{"TVRU", {80, 60, 720, 540}}, {"SAPT", {2}}}, {}, 800, 600, 0, 0, 800, 600},
      {"VGA ignored on type 0", "[Board]\nBoards=1\nType=0\n", {{"SAPT", {2}}}, {}, 720, 576, 0, 0, 720, 576},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case's host has to end before StartDsp loads another board file under it.
    host.reset();
    StartDsp(c.board, c.arguments);
    for (const auto& [op, payload] : c.requests) {
      // A copy, because Call gets a writable buffer and the table is const.
      auto words = payload;
      ASSERT_EQ(host->Call(Code("VIDC"), TM_FOURCC(op[0], op[1], op[2], op[3]), 0, 0, words.data(),
                           static_cast<uint32_t>(words.size() * 4)),
                0);
    }
    ASSERT_EQ(RegionRequest(Code("COLR"), 0, {0, 0, 0, 0}, 0xFFFFFF), 0u);
    ASSERT_EQ(RegionRequest(Code("DPRT"), 0, {0, 0, 704, 576}), 0u);
    TmSimOutputInfo info{};
    auto planes = Output(&info);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    // Two pixels are left out at each edge, so that rounding of the scaled margins does not
    // disturb the mean.
    EXPECT_NEAR(MeanLuma(planes, info.width, c.x0 + 2, c.y0 + 2, c.x1 - 2, c.y1 - 2), 235.0, 1.0);
    if (c.x0 > 0) {
      EXPECT_NEAR(MeanLuma(planes, info.width, 0, 0, c.x0 - 2, static_cast<int>(info.height)), 16.0, 0.5);
    }
    // Only outputs with a lower margin have a strip below the picture; it has to stay black.
    if (c.y1 < static_cast<int>(info.height)) {
      EXPECT_NEAR(MeanLuma(planes, info.width, 0, c.y1 + 2, static_cast<int>(info.width), static_cast<int>(info.height)),
                  16.0, 0.5);
    }
  }
}

TEST_F(TrimediaBoard, BrightnessScalesLuma) {
  StartDsp();
  ASSERT_EQ(RegionRequest(Code("COLR"), 0, {0, 0, 0, 0}, 0x808080), 0u);
  ASSERT_EQ(RegionRequest(Code("DPRT"), 0, {0, 0, 704, 576}), 0u);
  TmSimOutputInfo info{};
  auto planes = Output(&info);
  double normal = MeanLuma(planes, info.width, 0, 0, 720, 576);
  // The value is a factor in sixteenths: 16 changes nothing and 8 halves. Grey 0x808080 has luma
  // 126, so 8 gives about 63, and 32 gives 252, just short of the limit of 255. At 0 even the
  // black offset of 16 is gone.
  struct Case {
    uint32_t value;
    double low, high;
  } cases[] = {{0, 0, 0}, {8, normal / 2 - 1, normal / 2 + 1}, {16, normal - 0.5, normal + 0.5},
                 {32, std::min(255.0, 2 * normal) - 1, std::min(255.0, 2 * normal) + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Vidc("BRIS", {c.value});
    planes = Output(&info);
    double mean = MeanLuma(planes, info.width, 0, 0, 720, 576);
    EXPECT_GE(mean, c.low);
    EXPECT_LE(mean, c.high);
  }
}

TEST_F(TrimediaBoard, PhysicalAddressesOutsideItsTableAreRefused) {
  StartDsp();
  uint32_t remote = 0;
  ASSERT_EQ(host->OpenEndpoint(0, &remote), 0);
  // A first DMAE with only the endpoint filled in sends no data; it fetches the grant, which comes
  // back in word 1 with the marker in word 3.
  uint32_t w[15] = {remote};
  ASSERT_EQ(host->Call(Code("EPDI"), Code("DMAE"), 0, 0, w, 60), 0);
  ASSERT_EQ(w[3], kGrantMarker);
  uint32_t grant = w[1];
  // One transfer may carry 0x4000 bytes, so 0x4004 is refused although the address is good. The
  // last case wraps: 0xFFFFFFF0 + 32 is 0x10 in 32 bits, so a check of the end address alone would
  // see a small number.
  struct Case {
    uint32_t address, length;
    bool taken;
  } cases[] = {
      {host->dmaPhysical, 0x4000, true},
      {0x12345678, 16, false},
      {host->dmaPhysical + host->dmaSize - 8, 16, false},  // runs past the buffer's end
      {host->dmaPhysical, 0x4004, false},                   // over the grant
      {0xFFFFFFF0, 32, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    TmSimCounters before{}, after{};
    TmSim_GetCounters(0, &before);
    // The answer has overwritten the request, so the words are cleared and set again for each
    // case.
    std::memset(w, 0, sizeof w);
    w[0] = remote, w[1] = grant, w[2] = c.length, w[3] = c.address;
    ASSERT_EQ(host->Call(Code("EPDI"), Code("DMAE"), 0, 0, w, 60), 0);
    TmSim_GetCounters(0, &after);
    EXPECT_EQ(w[3] == kGrantMarker, c.taken);
    // A refusal must be counted once and move no bytes; an accepted transfer adds exactly its
    // length.
    EXPECT_EQ(after.refusedAddresses - before.refusedAddresses, c.taken ? 0u : 1u);
    EXPECT_EQ(after.streamBytes - before.streamBytes, c.taken ? c.length : 0u);
  }
}

TEST_F(TrimediaBoard, FaultSwitchesRefuseOrGoSilent) {
  // First message not RPCA.
  TmSim_LoadBoardFile(WriteBoardFile("trimedia-fault.ini", kFourType1).c_str());
  // Set before the host starts, since the fault concerns the first message the DSP sends. RPCA
  // still arrives, but STUP now stands at index 0.
  TmSim_SetFault(0, TmFaultFirstNotRpca, 1);
  host = std::make_unique<TestHost>(0);
  ASSERT_EQ(host->Start(), 0);
  ASSERT_TRUE(host->AwaitCode(Code("RPCA")));
  EXPECT_EQ(host->Messages()[0].words[1], Code("STUP"));
  host.reset();

  StartDsp();
  // Channel full three times, then the send goes.
  TmSim_SetFault(0, TmFaultChannelFull, 3);
  // Each refused send uses up one of the three, so the fourth goes through without the fault being
  // cleared.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(host->Call(Code("MISC"), Code("VRSN"), 0, 0), tmmanErrChannelFull);
  EXPECT_EQ(host->Call(Code("MISC"), Code("VRSN"), 0, 0), 0);
  // FAIL reported by the DSP.
  size_t mark = host->MessageCount();
  TmSim_SetFault(0, TmFaultFail, 1);
  TmSim_Step(20);
  EXPECT_TRUE(host->AwaitCode(Code("FAIL"), 5000, mark));
  // A payload announced over the area: the host refuses to read it.
  mark = host->MessageCount();
  TmSim_SetFault(0, TmFaultPayloadOver, 1);
  Vidc("BRIS", {16});
  ASSERT_EQ(host->Call(Code("DECD"), Code("STAR"), 0, 0), 0);
  // Longer than the 2000 ms between ALIV messages, so the DSP is sure to send something that the
  // fault can spoil.
  TmSim_Step(2100);
  bool over = false;
  std::string seen;
  for (const auto& m : host->Messages()) {
    if (m.overArea) over = true;
    // Collects each message's code and the low half of word 0, to show in the failure text what
    // did arrive.
    seen += std::string(reinterpret_cast<const char*>(&m.words[1]), 4) + " " + std::to_string(m.words[0] & 0xFFFF) + "; ";
  }
  EXPECT_TRUE(over) << seen;
  // Silent: no ALIV and no acknowledge for 15 s of board time.
  TmSim_SetFault(0, TmFaultSilent, -1);
  // Messages already on their way arrive before the mark is taken; otherwise one of them could
  // look like a sign of life.
  TmSim_Settle(2000);
  mark = host->MessageCount();
  EXPECT_EQ(host->Call(Code("MISC"), Code("VRSN"), 0, 0, nullptr, 0, true), 0);
  TmSim_Step(15000);
  // At one ALIV every 2000 ms, 15 seconds would have brought at least seven messages.
  EXPECT_EQ(host->MessageCount(), mark);
  EXPECT_EQ(host->Call(Code("MISC"), Code("VRSN"), 0, 0, nullptr, 0, false, 0), 1);
  TmSim_SetFault(0, TmFaultSilent, 0);
  TmSim_Step(2000);
  EXPECT_TRUE(host->AwaitCode(Code("ALIV"), 5000, mark));
}

// The PC picture: the host offers a slot in the PC-screen buffer; the DSP fills it at the
// size PCSS asked and reports width and height.
TEST_F(TrimediaBoard, PcPictureFillsTheHostSlot) {
  StartDsp();
  uint32_t slotPhysical = host->pcPhysical;
  std::atomic<int> reports{0};
  std::atomic<uint32_t> reportedSize{0}, badSlots{0};
  // Installed before the endpoint is made, so that the DSP's first request already finds it. The
  // handler answers by rewriting the fifteen words in the message area.
  host->SetOnMessage([&](DspMessage& m, uint8_t* area) {
    if (m.words[1] != Code("EPDI") || m.words[2] != Code("DMAE")) return;
    uint32_t w[15];
    std::memcpy(w, area, 60);
    // Word 1 is zero when the DSP only asks for a slot, and otherwise the address of the slot it
    // has filled.
    if (w[1] != 0) {
      // The address is checked against the half-open range of the PC-screen buffer, and one
      // outside it is counted instead of taken as a picture.
      if (w[1] < host->pcPhysical || w[1] >= host->pcPhysical + host->pcSize) {
        ++badSlots;  // refused: outside the endpoint
      } else {
        ++reports;
        reportedSize = w[8];
      }
    }
    w[1] = slotPhysical;
    // Room for one 176 x 144 picture with its chroma: 38016 bytes. The same slot is offered again
    // each time, so a new picture replaces the last.
    w[2] = 176 * 144 * 3 / 2;
    w[3] = kGrantMarker;
    std::memcpy(area, w, 60);
  });
  uint32_t name[8] = {};
  std::memcpy(name, "playback-ps-1", 13);
  ASSERT_EQ(host->Call(Code("EPDI"), Code("RCCT"), 7, 0, name, 32), 0);
  uint32_t size[2] = {176, 144};
  ASSERT_EQ(host->Call(Code("DECD"), Code("PCSS"), 0, 0, size, 8), 0);
  auto video = devsim::SyntheticVideo::Create({"Soft board", 1, 1, 352, 288, 25, 25, 0});
  ASSERT_TRUE(video);
  uint32_t remote = 0;
  ASSERT_EQ(host->OpenEndpoint(0, &remote), 0);
  ASSERT_EQ(host->Call(Code("DECD"), Code("STAR"), 0, 0), 0);
  for (int i = 0; i < 5; ++i) {
    devsim::SyntheticFrame frame;
    ASSERT_TRUE(video->Encode(1781518830000 + i * 40, &frame));
    ASSERT_EQ(host->FeedStream(remote, frame.bytes.data(), frame.bytes.size()), 0);
    TmSim_Step(40);
  }
  EXPECT_GE(reports.load(), 3);
  // Width in the upper half of the word, height in the lower; the shift binds tighter than the or.
  EXPECT_EQ(reportedSize.load(), 176u << 16 | 144u);
  // The first 176 * 144 bytes of the slot are the luma plane, so their mean shows that a picture
  // was really written.
  double luma = std::accumulate(host->pcMapped, host->pcMapped + 176 * 144, 0.0) / (176 * 144);
  EXPECT_GT(luma, 30.0);
  TmSim_SetFault(0, TmFaultBadSlot, 1);
  devsim::SyntheticFrame frame;
  ASSERT_TRUE(video->Encode(1781518830000 + 5 * 40, &frame));
  ASSERT_EQ(host->FeedStream(remote, frame.bytes.data(), frame.bytes.size()), 0);
  TmSim_Step(40);
  // The address check in the handler catches the slot from the fault, while a proper slot is still
  // offered for the next picture.
  EXPECT_EQ(badSlots.load(), 1u);
}

// JQAV frames carrying the same H.264; the end of file marked with FLOF 2 brings NOBF once
// the data has played.
TEST_F(TrimediaBoard, JqavFramesDecodeAndTheEndOfFileIsReported) {
  StartDsp();
  auto video = devsim::SyntheticVideo::Create({"Soft board", 2, 1, 352, 288, 25, 25, 0});
  ASSERT_TRUE(video);
  std::vector<uint8_t> file(100, 0x55);  // leading garbage the DSP skips
  for (uint32_t i = 0; i < 10; ++i) {
    devsim::SyntheticFrame frame;
    ASSERT_TRUE(video->Encode(1781518830000 + i * 40, &frame));
    // A 24-byte header: the name in bytes 0 to 3, the key or delta mark in 4, the number from 8,
    // the length from 12 and the check byte in 23. The rest stays zero.
    std::vector<uint8_t> header(24, 0);
    std::memcpy(header.data(), "JQAV", 4);
    header[4] = frame.key ? 0xFD : 0xFC;
    // Numbers start at 1. The length counts this header plus the H.264 data, without the 32-byte
    // device header that the frame came with.
    uint32_t number = i + 1, length = static_cast<uint32_t>(24 + frame.bytes.size() - 32);
    std::memcpy(&header[8], &number, 4);
    std::memcpy(&header[12], &length, 4);
    // The low eight bits of the sum of bytes 0 to 22. It has to be computed last, after every
    // other field is in place.
    header[23] = static_cast<uint8_t>(std::accumulate(header.begin(), header.begin() + 23, 0u));
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), frame.bytes.begin() + 32, frame.bytes.end());
  }
  uint32_t remote = 0;
  ASSERT_EQ(host->OpenEndpoint(0, &remote), 0);
  ASSERT_EQ(host->Call(Code("DECD"), Code("PLAY"), 0, 0), 0);
  ASSERT_EQ(host->Call(Code("DECD"), Code("STAR"), 0, 0), 0);
  // Marked before the data goes in, so the wait below accepts only a DECD message that came after
  // feeding began.
  size_t mark = host->MessageCount();
  ASSERT_EQ(host->FeedStream(remote, file.data(), file.size()), 0);
  uint32_t end = 2;
  ASSERT_EQ(host->Call(Code("DECD"), Code("FLOF"), 0, 0, &end, 4), 0);
  TmSim_Step(40);
  TmSimChannelInfo channel{};
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &channel), 0);
  EXPECT_EQ(channel.decoded, 10u);
  // No time is written into these headers; the expected stamp follows from the frame number, 10 *
  // 40 = 400 ms.
  EXPECT_EQ(channel.lastStampMs, 10 * 40);
  ASSERT_TRUE(host->AwaitCode(Code("DECD"), 5000, mark));
  bool nobf = false;
  for (const auto& m : host->Messages())
    if (m.words[1] == Code("DECD") && m.words[2] == Code("NOBF") && m.words[3] == 0) nobf = true;
  EXPECT_TRUE(nobf);
  uint32_t rendered = 0;
  ASSERT_EQ(host->Call(Code("DECD"), Code("GFNR"), 0, 0, &rendered, 4), 0);
  EXPECT_EQ(rendered, 10u);
}

// Sixteen regions fed by the four play channels' four ports each, and the outputs folder.
TEST_F(TrimediaBoard, SixteenRegionsFromFourChannelsAndTheOutputsFolder) {
  auto folder = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-trimedia-tvout");
  // Removes what an earlier run may have left, so the files checked at the end come from this one.
  std::filesystem::remove_all(folder);
  StartDsp(std::string(kFourType1) + "[Outputs]\nFolder=" + folder.string() + "\n");
  std::vector<std::unique_ptr<devsim::SyntheticVideo>> videos;
  std::vector<uint32_t> remotes(4);
  for (int ch = 0; ch < 4; ++ch) {
    videos.push_back(devsim::SyntheticVideo::Create({"Board " + std::to_string(ch + 1), ch, 1, 352, 288, 25, 25, 0}));
    ASSERT_TRUE(videos.back());
    ASSERT_EQ(host->OpenEndpoint(ch, &remotes[static_cast<size_t>(ch)]), 0);
    for (uint32_t port = 0; port < 4; ++port) {
      // Four ports to a channel and four regions to a row: channel 2, port 3 is region 11, at x =
      // 3 * 176 = 528 and y = 2 * 144 = 288. The sixteen tiles fill 704 x 576 exactly.
      uint32_t region = static_cast<uint32_t>(ch) * 4 + port;
      uint32_t x = (region % 4) * 176, y = (region / 4) * 144;
      ASSERT_EQ(Connect(static_cast<uint32_t>(ch), port, region, {x, y, x + 176, y + 144}), 0u);
    }
    ASSERT_EQ(host->Call(Code("DECD"), Code("STAR"), static_cast<uint32_t>(ch), 0), 0);
  }
  for (int i = 0; i < 5; ++i) {
    for (int ch = 0; ch < 4; ++ch) {
      devsim::SyntheticFrame frame;
      ASSERT_TRUE(videos[static_cast<size_t>(ch)]->Encode(1781518830000 + i * 40, &frame));
      ASSERT_EQ(host->FeedStream(remotes[static_cast<size_t>(ch)], frame.bytes.data(), frame.bytes.size()), 0);
    }
    TmSim_Step(40);
  }
  // Extra board time for the last pictures to reach their regions and for the output to be written
  // to the folder.
  TmSim_Step(500);
  for (uint32_t region = 0; region < 16; ++region) {
    TmSimRegionInfo info{};
    ASSERT_EQ(TmSim_RegionInfo(0, region, &info), 0);
    // Undoes the numbering above: regions 8 to 11 must name channel 2.
    EXPECT_EQ(info.sourceChannel, static_cast<int32_t>(region / 4));
    EXPECT_GE(info.frames, 1u);
  }
  auto png = tavix::test::ArtefactFolder("trimedia") / "sixteen-regions.png";
  EXPECT_EQ(TmSim_SaveOutputPng(0, png.string().c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(folder / "output-0.png"));
  // A .part file still present would mean that a picture was left half written.
  EXPECT_FALSE(std::filesystem::exists(folder / "output-0.png.part"));
}

// A raw picture through the relay: SRAS connects a region, raw endpoint "raw-v-<region>"
// carries planar pictures into it.
TEST_F(TrimediaBoard, RawPicturesThroughTheRelayShowInTheirRegion) {
  StartDsp();
  // In this request word 5 is the region and words 11 to 14 its rectangle. The answer puts the
  // connection in word 2, the endpoint number in word 3 and the error in word 6.
  uint32_t sras[16] = {Code("CNTV"), 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 352, 288, 704, 576, 0};
  ASSERT_EQ(host->Call(Code("SRAS"), 0, 0, 0, sras, sizeof sras), 0);
  ASSERT_EQ(sras[6], 0u);
  uint32_t connection = sras[2], endpoint = sras[3];
  // Region 5 gets endpoint 6. The endpoint's name below has to be built from this number and not
  // from the region's.
  EXPECT_EQ(endpoint, 6u);
  EXPECT_EQ(Connect(0, 0, 5, {0, 0, 352, 288}), 10u);  // the region has its source
  uint32_t start[16] = {Code("STAV"), 0, connection, endpoint};
  ASSERT_EQ(host->Call(Code("SRAS"), 0, 0, 0, start, sizeof start), 0);
  uint8_t name[128] = {};
  std::string endpointName = "raw-v-" + std::to_string(endpoint);
  std::memcpy(name, endpointName.data(), endpointName.size());
  ASSERT_EQ(host->Call(Code("EPDI"), Code("ERCT"), 0, 0, name, sizeof name), 0);
  uint32_t remote = 0;
  // The answer replaces the first four bytes of the name with the endpoint's handle; zero would
  // mean that none was made.
  std::memcpy(&remote, name, 4);
  ASSERT_NE(remote, 0u);
  uint32_t w[15] = {remote};
  ASSERT_EQ(host->Call(Code("EPDI"), Code("DMAE"), 0, 0, w, 60), 0);
  ASSERT_EQ(w[3], kGrantMarker);
  uint32_t grant = w[1];
  // A 176 x 144 picture: a luma ramp left to right, red chroma.
  const uint32_t width = 176, height = 144, bytes = width * height * 3 / 2;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) host->dmaMapped[y * width + x] = static_cast<uint8_t>(40 + x);
  // The U plane follows the luma at width * height, and V lies a quarter of that size further on,
  // hence the factor 5 / 4.
  std::memset(host->dmaMapped + width * height, 90, width * height / 4);
  std::memset(host->dmaMapped + width * height * 5 / 4, 240, width * height / 4);
  // In pieces of at most the grant; a picture whose pieces run over its size, or a size
  // that is no picture, is refused.
  auto send = [&](uint32_t size, uint32_t total) {
    bool taken = true;
    // 38016 bytes go in three pieces: 16384, 16384 and 5248. The loop ends at the first one
    // refused.
    for (uint32_t offset = 0; offset < total && taken; offset += 0x4000) {
      std::memset(w, 0, sizeof w);
      w[0] = remote, w[1] = grant, w[2] = std::min(0x4000u, total - offset), w[3] = host->dmaPhysical + offset;
      w[6] = 16, w[7] = 0xE0000000u, w[8] = size;
      EXPECT_EQ(host->Call(Code("EPDI"), Code("DMAE"), 0, 0, w, 60), 0);
      taken = w[3] == kGrantMarker;
      // An accepted piece returns the grant for the next one, so it has to be carried forward.
      if (taken) grant = w[1];
    }
    return taken;
  };
  // 176 x 142 needs only 37488 bytes, so the third piece runs 528 over the announced size and is
  // refused.
  EXPECT_FALSE(send(width << 16 | (height - 2), bytes));
  EXPECT_FALSE(send(7u << 16 | 9u, 0x4000));
  EXPECT_TRUE(send(width << 16 | height, bytes));
  TmSimRegionInfo region{};
  ASSERT_EQ(TmSim_RegionInfo(0, 5, &region), 0);
  // Only the good picture may count, which also shows that pieces of the refused ones did not mix
  // into it.
  EXPECT_EQ(region.frames, 1u);
  TmSimOutputInfo info{};
  auto planes = Output(&info);
  // The ramp's mean (40 + 87.5) in the lower-right quarter; the rest black.
  EXPECT_NEAR(MeanLuma(planes, info.width, 362, 298, 718, 574), 127.5, 3.0);
  EXPECT_NEAR(MeanLuma(planes, info.width, 0, 0, 350, 570), 16.0, 0.5);
  auto png = tavix::test::ArtefactFolder("trimedia") / "relay-region5.png";
  EXPECT_EQ(TmSim_SaveOutputPng(0, png.string().c_str()), 0);
  // Stopped: the region falls back to its background.
  uint32_t stop[16] = {Code("STPV"), 0, connection, endpoint};
  ASSERT_EQ(host->Call(Code("SRAS"), 0, 0, 0, stop, sizeof stop), 0);
  planes = Output(&info);
  // The same probe that saw the ramp must see black now, so the last picture does not linger after
  // the stop.
  EXPECT_NEAR(MeanLuma(planes, info.width, 362, 298, 718, 574), 16.0, 0.5);
}

// A play channel of DSP 1 shown in a region of DSP 0's display; stopping DSP 1 leaves the
// region's picture to its background, and a reload connects again.
TEST_F(TrimediaBoard, ChannelOfAnotherDspFeedsARegion) {
  StartDsp();
  auto second = std::make_unique<TestHost>(1);
  ASSERT_EQ(second->Start(), 0);
  ASSERT_TRUE(second->AwaitCode(Code("STUP")));
  auto video = devsim::SyntheticVideo::Create({"Second DSP", 0, 1, 352, 288, 25, 25, 0});
  ASSERT_TRUE(video);
  uint32_t remote = 0;
  ASSERT_EQ(second->OpenEndpoint(0, &remote), 0);
  // Word 0 names the DSP whose display is used, so DSP 1's channel appears in region 3 of DSP 0.
  // Words not listed are zero.
  uint32_t w[12] = {0, 0, 3, 352, 288, 704, 576};
  ASSERT_EQ(second->Call(Code("DECD"), Code("CNTV"), 0, 1, w, sizeof w), 0);
  ASSERT_EQ(w[11], 0u);
  uint32_t bad[12] = {7, 0, 3, 352, 288, 704, 576};  // no such display DSP
  // Another port is used for the bad request, so the connection made on port 1 is left as it was.
  ASSERT_EQ(second->Call(Code("DECD"), Code("CNTV"), 0, 2, bad, sizeof bad), 0);
  EXPECT_EQ(bad[11], 6u);
  ASSERT_EQ(second->Call(Code("DECD"), Code("STAR"), 0, 0), 0);
  for (int i = 0; i < 3; ++i) {
    devsim::SyntheticFrame frame;
    ASSERT_TRUE(video->Encode(1781518830000 + i * 40, &frame));
    ASSERT_EQ(second->FeedStream(remote, frame.bytes.data(), frame.bytes.size()), 0);
    TmSim_Step(40);
  }
  TmSimRegionInfo region{};
  ASSERT_EQ(TmSim_RegionInfo(0, 3, &region), 0);
  EXPECT_EQ(region.sourceDsp, 1);
  EXPECT_GE(region.frames, 1u);
  TmSimOutputInfo info{};
  auto planes = Output(&info);
  EXPECT_GT(MeanLuma(planes, info.width, 362, 298, 718, 574), 30.0);
  auto png = tavix::test::ArtefactFolder("trimedia") / "other-dsp-region3.png";
  EXPECT_EQ(TmSim_SaveOutputPng(0, png.string().c_str()), 0);
  second.reset();  // stops DSP 1
  planes = Output(&info);
  // Output reads DSP 0, which runs on; only the picture that came from DSP 1 gives way to the
  // background.
  EXPECT_NEAR(MeanLuma(planes, info.width, 362, 298, 718, 574), 16.0, 0.5);
  second = std::make_unique<TestHost>(1);
  ASSERT_EQ(second->Start(), 0);
  ASSERT_TRUE(second->AwaitCode(Code("STUP")));
  uint32_t again[12] = {0, 0, 3, 352, 288, 704, 576, 1, 4};
  // The new host repeats the connection for the same channel, port and region, and it must be
  // accepted although the region was in use before DSP 1 stopped.
  ASSERT_EQ(second->Call(Code("DECD"), Code("RCNT"), 0, 1, again, sizeof again), 0);
  EXPECT_EQ(again[11], 0u);
  EXPECT_EQ(again[7], 1u);
}

}  // namespace
}  // namespace tavix::trimedia::test
