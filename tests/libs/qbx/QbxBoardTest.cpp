// The board layer's discovery, life cycle and whole-DSP settings on the software board.
#include <chrono>
#include <cstring>
#include <thread>

#include "tests/libs/qbx/QbxFixture.h"

namespace tavix::qbx::test {
namespace {

// Each row loads its own board text and checks every count against it. A board carries four DSPs,
// so two boards give 8, and [Board1] changes the type of the second board only: DSP 1 still
// reports type 1.
TEST_F(QbxLayer, CardShapesOnATable) {
  struct Case {
    const char* board;
    int dsps, boards, firstType, secondKind;
  } cases[] = {
      {"[Board]\nBoards=1\nType=1\n", 4, 1, 1, 1},
      {"[Board]\nBoards=2\nType=1\n[Board1]\nType=0\n", 8, 2, 1, 1},
      {"[Board]\nBoards=1\nType=0\n", 4, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    UseBoard(c.board);
    int count = -1, boards = -1, type = -1;
    EXPECT_EQ(QbxNumber(&count), 0);
    EXPECT_EQ(count, c.dsps);
    EXPECT_EQ(QbxGetBoardNum(&boards), 0);
    EXPECT_EQ(boards, c.boards);
    EXPECT_EQ(QbxGetCpuType(1, &type), 0);
    EXPECT_EQ(type, c.firstType);
    QbxBoardInfo info{};
    // The caller states the size of the record it passes. 28 is accepted here, and the 32 tried
    // below is refused with 6.
    info.size = 28;
    EXPECT_EQ(QbxGetBoardInfo(1, &info), 0);
    EXPECT_EQ(info.secondKind, static_cast<uint32_t>(c.secondKind));
    EXPECT_EQ(info.dspCount, 4u);
    // Boards and DSPs are numbered from 1, so count + 1 is the first number out of range. In the
    // second row that is board 3 and DSP 9.
    EXPECT_EQ(QbxGetBoardInfo(c.boards + 1, &info), 6);
    EXPECT_EQ(QbxGetCpuType(c.dsps + 1, &type), 6);
  }
  // Four DSPs to a board: 4 is the last of board 1 and 5 the first of board 2. The last row's
  // single board is still loaded, so the answer does not depend on DSP 5 being present.
  EXPECT_EQ(QbxGetBoardIndex(4), 1);
  EXPECT_EQ(QbxGetBoardIndex(5), 2);
  QbxBoardInfo wrong{};
  wrong.size = 32;
  // The marker 99 must survive the refused call, which shows that nothing is written to a record
  // of the wrong size.
  wrong.dspCount = 99;
  EXPECT_EQ(QbxGetBoardInfo(1, &wrong), 6);
  EXPECT_EQ(wrong.dspCount, 99u);
  int major = 0, minor = 0;
  EXPECT_STREQ(QbxVersion(&major, &minor), "qbx.dll version:3.20");
  EXPECT_EQ(major * 100 + minor, 320);
}

// With no DSP, opening "all" (0) succeeds because there is nothing to open, and no log file gets a
// path. Naming DSP 1 is still an error.
TEST_F(QbxLayer, NoDspMeansNoLogAndNothingStarted) {
  UseBoard("[Board]\nBoards=0\n");
  int count = -1;
  EXPECT_EQ(QbxNumber(&count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(QbxOpen(0), 0);
  EXPECT_STREQ(QbxTest_LogPath(), "");
  EXPECT_EQ(QbxOpen(1), 6);
  QbxVersionRecord record{};
  // The fill pattern makes a write visible: if the call touched the field, it would no longer read
  // 0x5A5A5A5A.
  std::memset(&record, 0x5A, sizeof record);
  QbxGetVersion(&record);
  EXPECT_EQ(record.one, 0x5A5A5A5Au);
}

TEST_F(QbxLayer, StartLoadsTheImageOfEachTypeAndTheVersionOnce) {
  // Mixed types: DSPs 1 to 4 are type 1 and DSPs 5 to 8 type 0, so starting 1 and 5 needs both
  // images.
  UseBoard("[Board]\nBoards=2\nType=1\n[Board1]\nType=0\n");
  QbxVersionRecord record{};
  QbxGetVersion(&record);
  EXPECT_EQ(record.layerVersion, 0u);  // nothing before the first start
  ASSERT_EQ(Start(1), 0);
  EXPECT_STREQ(QbxVersion(nullptr, nullptr), "qbx.dll version:3.20 dsp version:2.17");
  ASSERT_EQ(Start(5), 0);
  // The same text as after the first start: the second start must not append the DSP version
  // again.
  EXPECT_STREQ(QbxVersion(nullptr, nullptr), "qbx.dll version:3.20 dsp version:2.17");
  QbxGetVersion(&record);
  // Versions are packed as major in the high 16 bits and minor in the low ones: 2.17 is
  // 0x00020011, and 3.20 is 0x00030014 since 0x14 is 20.
  EXPECT_EQ(record.dspVersion, (2u << 16) | 17u);
  EXPECT_EQ(record.layerVersion, 0x00030014u);
  EXPECT_EQ(record.one, 1u);
  EXPECT_EQ(QbxPlayChannelNr(1), 4);
  EXPECT_EQ(QbxPlayChannelNr(5), 1);
  EXPECT_EQ(QbxRawPlayChannelNr(1), 16);
  int displays = 0, regions = 0, cap = 0;
  EXPECT_EQ(QbxGetDisplayChannelNr(5, &displays), 0);
  EXPECT_EQ(displays, 1);
  EXPECT_EQ(QbxGetDisplayRegionNum(5, 1, &regions), 0);
  EXPECT_EQ(regions, 16);
  EXPECT_EQ(QbxGetDisplayRegionCap(5, 1, &cap), 0);
  EXPECT_EQ(cap, 456192);
  TmSimChannelInfo channel{};
  // The software board counts from 0, so DSP 5 is index 4. Channel 0 exists and channel 1 does
  // not, which agrees with the single play channel reported above.
  ASSERT_EQ(TmSim_ChannelInfo(4, 0, &channel), 0);  // DSP 5 runs one play channel
  EXPECT_NE(TmSim_ChannelInfo(4, 1, &channel), 0);
  EXPECT_NE(LogText().find("dsp 1 start at"), std::string::npos);
  EXPECT_NE(LogText().find("qbx 1: decodecard-1700.out 2.17 up"), std::string::npos);
}

TEST_F(QbxLayer, OneImageForBothTypesAndAMissingImageThenARetry) {
  UseBoard("[Board]\nBoards=1\nType=0\n");
  ASSERT_EQ(QbxOpen(1), 0);
  // A failed load returns 4 but leaves the DSP open, so the next start works without another
  // QbxOpen.
  EXPECT_EQ(QbxStart(1, (std::filesystem::temp_directory_path() / "missing.out").c_str()), 4);
  EXPECT_NE(LogText().find("tmmanDSPLoad"), std::string::npos);
  EXPECT_EQ(QbxStart(1, image1.c_str()), 0);  // either image runs on either type
  EXPECT_EQ(QbxStop(1), 0);
  EXPECT_EQ(QbxStart(1, image0.c_str()), 0);
  EXPECT_EQ(QbxClose(1), 0);
  EXPECT_EQ(QbxPlayStart(1, 1), 6);  // no board object any more
}

TEST_F(QbxLayer, UnknownChipIsRefused) {
  UseBoard("[Board]\nBoards=1\nType=7\n");
  // A type the layer does not know reads as 255 and can still be opened. Only the start refuses
  // it, even though both images are offered.
  int type = 0;
  EXPECT_EQ(QbxGetCpuType(1, &type), 0);
  EXPECT_EQ(type, 255);
  ASSERT_EQ(QbxOpen(1), 0);
  const char* paths[2] = {image0.c_str(), image1.c_str()};
  EXPECT_EQ(QbxStart2(1, paths), 6);
}

TEST_F(QbxLayer, WholeDspSettingsReachTheDsp) {
  UseBoard(kOneBoard);
  ASSERT_EQ(Start(0), 0);
  // Remembering the log position lets the test prove that refused values never reach the DSP:
  // after the settle, no request may have been logged since.
  uint64_t from = TmSim_LogNext();
  EXPECT_EQ(QbxSetAudioVolume(1, 101), 6);
  EXPECT_EQ(QbxSetDisplayVideoBrightness(1, 1, 101), 6);
  EXPECT_EQ(QbxSetDisplayStandard2(1, 1, 3), 6);
  // One call is a step too far to the right (801), the other a step too far down (601). Their
  // effect is judged by the log alone.
  QbxSetTVMargin(1, 0, 0, 801, 600);
  QbxSetTVMargin(1, 0, 0, 800, 601);
  QbxSetVideoOutMode(1, 3);
  TmSim_Settle(2000);
  EXPECT_TRUE(Requests(from).empty());
  EXPECT_EQ(QbxSetAudioVolume(1, 60), 0);
  EXPECT_EQ(QbxSetDisplayVideoBrightness(1, 1, 50), 0);
  QbxSetTVMargin(1, 40, 30, 760, 570);
  QbxSetVideoOutMode(1, 2);
  EXPECT_EQ(QbxGetVideoOutMode(1), 2);
  EXPECT_EQ(QbxSetDisplayStandard2(1, 1, 2), 0);
  TmSim_Step(100);
  auto requests = Requests(from);
  // Six accepted calls, six requests in the order of the calls, the getter included. The whole
  // vector is compared, so an extra, missing or reordered request fails.
  std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {Code("DECD"), Code("VOLM")}, {Code("VIDC"), Code("BRIS")}, {Code("VIDC"), Code("TVRU")},
      {Code("VIDC"), Code("SAPT")}, {Code("VIDC"), Code("GAPT")}, {Code("VIDC"), Code("STAD")}};
  EXPECT_EQ(requests, expected);
  TmSimChannelInfo channel{};
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &channel), 0);
  EXPECT_EQ(channel.volume, 60);
  TmSimOutputInfo out{};
  ASSERT_EQ(TmSim_OutputInfo(0, &out), 0);
  EXPECT_EQ(out.width, 800u);  // VGA
}

TEST_F(QbxLayer, AudioSwitchNamesTheBoardOfTheDsp) {
  UseBoard("[Board]\nBoards=2\nType=1\n");
  ASSERT_EQ(Start(1), 0);
  ASSERT_EQ(Start(5), 0);
  // Collects the GPIO requests of every DSP, not just the first, as (DSP index, operation),
  // because the test is about which DSPs are addressed.
  auto adsw = [&](uint64_t from) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& m : Log(from))
      if (m.direction == TmLogToDsp && m.words[0] == Code("GPIO")) out.emplace_back(m.dspIndex, m.words[1]);
    return out;
  };
  uint64_t from = TmSim_LogNext();
  EXPECT_EQ(QbxSwitchAudioOut(6), 0);
  auto sent = adsw(from);
  // DSP 6 sits on the second board, yet both boards are told: one request goes to index 0 and one
  // to index 4, the first DSP of each board.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, 0u);
  EXPECT_EQ(sent[1].first, 4u);
  from = TmSim_LogNext();
  EXPECT_EQ(QbxSwitchAudioOut(9), 0);  // above the DSP count: off on every board
  EXPECT_EQ(adsw(from).size(), 2u);
  // With no board there is nobody to tell, and the call still reports success.
  UseBoard("[Board]\nBoards=0\n");
  EXPECT_EQ(QbxSwitchAudioOut(1), 0);
}


// A standard set this way is kept until the DSP is started again: the height stays 576 after the
// call and becomes 480 only after the stop and start.
TEST_F(QbxLayer, TheStandardForTheNextStartAndAResetOnRequest) {
  UseBoard(kOneBoard);
  ASSERT_EQ(Start(1), 0);
  int first = 0, second = 0;
  EXPECT_EQ(QbxGetBoardPCIDetail(1, &first, &second), 0);
  EXPECT_EQ(static_cast<uint32_t>(second), TMMAN_DEVICE_TYPE1);
  EXPECT_EQ(QbxGetBoardPCIDetail(5, &first, &second), 6);
  EXPECT_EQ(QbxSetDisplayStandard(1, 1, 3), 6);
  EXPECT_EQ(QbxSetDisplayStandard(1, 1, 2), 0);
  TmSim_Step(80);
  TmSimOutputInfo out{};
  ASSERT_EQ(TmSim_OutputInfo(0, &out), 0);
  EXPECT_EQ(out.height, 576u);  // not before the next start
  ASSERT_EQ(QbxStop(1), 0);
  ASSERT_EQ(QbxStart(1, image1.c_str()), 0);
  TmSim_Step(80);
  ASSERT_EQ(TmSim_OutputInfo(0, &out), 0);
  EXPECT_EQ(out.height, 480u);
  EXPECT_NE(LogText().find("NTSC"), std::string::npos);  // the DSP's console line
  // A debug reset makes the DSP report its loss; the layer reloads it.
  TmSimCounters counters{};
  TmSim_GetCounters(0, &counters);
  // The DSP has already been started twice here, so the reset is measured against this count
  // instead of a fixed number.
  uint32_t starts = counters.starts;
  QbxDebugReset(1);
  // Bounded wait: at most 1000 rounds, each 10 ms of board time and 5 ms of real time. It ends as
  // soon as the start counter moves.
  for (int i = 0; i < 1000 && counters.starts == starts; ++i) {
    TmSim_Step(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the restart runs in real time
    TmSim_GetCounters(0, &counters);
  }
  EXPECT_EQ(counters.starts, starts + 1) << LogText();
}


// The handler has no argument for caller data, so the text goes into a global, which is cleared
// before each open that should report.
std::string g_box;
void RecordBox(const char* text, const char* title) { g_box = std::string(title) + ": " + text; }

TEST_F(QbxLayer, SmallDmaBuffersFailTheOpenWithoutEndingTheProcess) {
  // The earlier handler is kept and put back on the last line. The checks between are EXPECTs,
  // which do not leave the test early, so a failed one cannot skip that.
  QbxBoxHandler before = QbxTest_SetBoxHandler(RecordBox);
  UseBoard("[Board]\nBoards=1\nType=1\nDmaBytes=65536\n");
  g_box.clear();
  EXPECT_EQ(QbxOpen(1), 1);
  EXPECT_NE(g_box.find("Not enough memory for dma transfer.65536 bytes allocated but 963072 bytes needed!"),
            std::string::npos);
  const char* paths[2] = {image0.c_str(), image1.c_str()};
  // The failed open leaves nothing to start, hence 6 even with valid images.
  EXPECT_EQ(QbxStart2(1, paths), 6);
  // The second buffer has its own minimum: 100000 bytes are too few, and opening all DSPs fails
  // with the same code 1 as opening one.
  UseBoard("[Board]\nBoards=1\nType=1\nPcScreenDmaBytes=100000\n");
  g_box.clear();
  EXPECT_EQ(QbxOpen(0), 1);
  EXPECT_NE(g_box.find("pcscreen DMA buffer too small"), std::string::npos);
  QbxTest_SetBoxHandler(before);
}

}  // namespace
}  // namespace tavix::qbx::test
