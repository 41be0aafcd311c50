#pragma once
// The decode-card library over the board layer and the software board: a board file per
// test, the stepped board clock and the hand-run 40 ms pacer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include "libs/cardlink/CardLink.h"
#include "libs/cardlink/CardLinkTest.h"
#include "libs/qbx/QbxTest.h"
#include "sdk/trimedia/TmSim.h"
#include "sim/devsim/SyntheticVideo.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::cardlink::test {

constexpr const char* kFourDsps = "[Board]\nBoards=1\nType=1\n";

constexpr uint32_t Code(const char (&s)[5]) { return TM_FOURCC(s[0], s[1], s[2], s[3]); }

inline std::string WriteBoardFile(const std::string& text) {
  auto path = tavix::test::MakeTempDir("board") / "trimedia.ini";
  std::ofstream(path) << text;
  return path.string();
}

class CardLink : public ::testing::Test {
 protected:
  void SetUp() override {
    TmSim_ClearFaults();
    TmSim_UseSteppedClock(1);
    CardLinkTest_UseManualTimer(1);
  }
  void TearDown() override {
    JQ_ReleaseDirectDraw();
    JQ_ReleaseDecDevice();
    QbxTest_Shutdown();
    TmSim_ClearFaults();
    TmSim_LoadBoardFile(WriteBoardFile("[Board]\nBoards=0\n").c_str());
    TmSim_UseSteppedClock(0);
  }
  uint32_t UseBoard(const std::string& text) {
    JQ_ReleaseDecDevice();
    QbxTest_Shutdown();
    return TmSim_LoadBoardFile(WriteBoardFile(text).c_str());
  }
  // Initialises a board of the text; the decode channel count.
  int Init(const std::string& text = kFourDsps) {
    UseBoard(text);
    int count = -1;
    EXPECT_EQ(JQ_InitDecDevice(&count), 0);
    return count;
  }
  std::vector<TmSimMessage> Log(uint64_t from) {
    std::vector<TmSimMessage> log(4096);
    log.resize(TmSim_ReadLog(from, log.data(), static_cast<uint32_t>(log.size())));
    return log;
  }
  // Host-to-DSP requests (service, operation) of DSP `dsp` (0-based) since `from`.
  std::vector<std::pair<uint32_t, uint32_t>> Requests(uint64_t from, uint32_t dsp = 0) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& m : Log(from))
      if (m.direction == TmLogToDsp && m.dspIndex == dsp) out.emplace_back(m.words[0], m.words[1]);
    return out;
  }
  bool Sent(uint64_t from, uint32_t dsp, const char (&service)[5], const char (&op)[5]) {
    for (const auto& r : Requests(from, dsp))
      if (r.first == Code(service) && r.second == Code(op)) return true;
    return false;
  }
  // The same for requests sent without waiting for the DSP: waits up to 2 s (real time).
  bool SentSoon(uint64_t from, uint32_t dsp, const char (&service)[5], const char (&op)[5]) {
    for (int i = 0; i < 400; ++i) {
      if (Sent(from, dsp, service, op)) return true;
      TmSim_Settle(5);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Feeds `frames` pictures of devsim's camera to a stream channel, stepping the board.
  void FeedDevsim(int handle, int frames, int channel = 0, int64_t t0 = 1781518830000) {
    if (!video_ || channel != videoChannel_) {
      video_ = devsim::SyntheticVideo::Create({"Card test", channel, 1, 352, 288, 25, 25, 0});
      videoChannel_ = channel;
    }
    ASSERT_TRUE(video_);
    for (int i = 0; i < frames; ++i) {
      devsim::SyntheticFrame frame;
      ASSERT_TRUE(video_->Encode(t0 + (fed_ + i) * 40, &frame));
      size_t at = 0;
      for (int tries = 0; at < frame.bytes.size() && tries < 200; ++tries) {
        const int n = JQ_InputData(handle, frame.bytes.data() + at, static_cast<int>(frame.bytes.size() - at));
        ASSERT_GE(n, 0);
        at += static_cast<size_t>(n);
        if (at < frame.bytes.size()) TmSim_Step(10);
      }
      ASSERT_EQ(at, frame.bytes.size());
      TmSim_Step(40);
    }
    fed_ += frames;
  }

  std::unique_ptr<devsim::SyntheticVideo> video_;
  int videoChannel_ = -1;
  int fed_ = 0;
};

}  // namespace tavix::cardlink::test
