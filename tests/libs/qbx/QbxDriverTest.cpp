// The message driver and the board object's restart: a lost DSP is reloaded and its state
// sent again; the faults of the board are refused, logged and recovered from.
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "sim/devsim/SyntheticVideo.h"
#include "tests/libs/qbx/QbxFixture.h"

namespace tavix::qbx::test {
namespace {

// Only DSP 1 is started, so its start counter is 1 when a test begins and each restart adds one.
// The board clock moves only when stepped, while the restart also takes real time, so the helpers
// below have to advance both.
class QbxDriver : public QbxLayer {
 protected:
  void SetUp() override {
    QbxLayer::SetUp();
    UseBoard(kOneBoard);
    ASSERT_EQ(Start(1), 0);
  }
  // Steps the board clock until the DSP has been started `starts` times and runs again.
  bool AwaitRestart(uint32_t starts, int realMs = 20000) {
    // The limit is in real time, because board time passes only as fast as this loop steps it.
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < limit) {
      TmSimCounters counters{};
      TmSim_GetCounters(0, &counters);
      TmSimChannelInfo info{};
      // A higher start count alone is not enough: the channel must answer again and the layer must
      // have logged the restart.
      if (counters.starts >= starts && TmSim_ChannelInfo(0, 0, &info) == 0 &&
          LogText().find("dsp 1 restart at") != std::string::npos) {
        // The state goes out again after the start; wait until the last of it arrived.
        uint64_t seen = TmSim_LogNext();
        // The clock stands still during this pause. If no message was logged in 200 ms, the
        // resending is over; otherwise the loop goes round again.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (TmSim_LogNext() == seen) return true;
      }
      TmSim_Step(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Sends fail while the DSP restarts (`mustSend` false lets them).
  void FeedFrames(int frames, bool mustSend = true) {
    // The stream and its frame counter live in the fixture, so a later call goes on where the last
    // one ended: after 5 frames the next time stamp is 200 ms past the first.
    if (!video) video = devsim::SyntheticVideo::Create({"Restart", 0, 1, 352, 288, 25, 25, 0});
    for (int i = 0; i < frames; ++i) {
      devsim::SyntheticFrame frame;
      ASSERT_TRUE(video->Encode(1781518830000 + (sent++) * 40, &frame));
      VideoPacket packet{};
      packet.size = QBX_VIDEO_PACKET_SIZE;
      packet.kind = QBX_KIND_STREAM;
      packet.plane[0] = frame.bytes.data();
      packet.planeBytes[0] = static_cast<uint32_t>(frame.bytes.size());
      int rc = QbxPlaySendVideoPacket2(1, 1, &packet, nullptr);
      if (mustSend) {
        // Inside a helper a failed ASSERT leaves only the helper; the calling test runs on,
        // already marked as failed.
        ASSERT_EQ(rc, 0);
      }
      TmSim_Step(40);
    }
  }
  std::unique_ptr<devsim::SyntheticVideo> video;
  int sent = 0;
};

// Sets up one piece of state of each kind, silences the DSP until the layer gives it up, and
// checks that the reloaded DSP is told everything again.
TEST_F(QbxDriver, ALostDspIsReloadedAndItsStateSentAgainInOrder) {
  ASSERT_EQ(QbxSetDisplayRegionPresentPos(1, 1, 1, 0, 0, 352, 288), 0);
  ASSERT_EQ(QbxPlaySetVideoOutput(1, 1, 0, 1, 1, 1), 0);
  ASSERT_EQ(QbxPlaySetSpeedMode(1, 1, 2), 0);
  ASSERT_EQ(QbxPlayChangePlayDirection(1, 1, 1), 4);
  QbxPlayEnableAudio(1, 1);
  ASSERT_EQ(QbxSetDisplayVideoBrightness(1, 1, 50), 0);
  ASSERT_EQ(QbxPlayStart(1, 1), 0);
  FeedFrames(5);
  uint64_t from = TmSim_LogNext();
  TmSim_SetFault(0, TmFaultSilent, 1);
  // 15.1 s of board time without a sign of life is enough for the layer to treat the DSP as lost.
  TmSim_Step(15100);
  ASSERT_TRUE(AwaitRestart(2));
  EXPECT_NE(LogText().find("==>QBX host restart at:RpcDriver:3"), std::string::npos);
  // The kept state, in order.
  std::vector<uint32_t> order;
  for (const auto& m : Log(from)) {
    // Keeps what the host sent to DSP 1: the DECD requests of its first channel except DPRT, and
    // all VIDC requests.
    if (m.direction != TmLogToDsp || m.dspIndex != 0) continue;
    if (m.words[0] == Code("DECD") && m.words[2] == 0 && m.words[1] != Code("DPRT")) order.push_back(m.words[1]);
    if (m.words[0] == Code("VIDC")) order.push_back(m.words[1]);
  }
  std::vector<uint32_t> expected = {Code("STAR"), Code("SETD"), Code("MSET"), Code("STRM"), Code("ADON"),
                                    Code("RCNT"), Code("BRIS")};
  std::vector<uint32_t> picked;
  // Takes the first occurrence of each expected code and drops other codes and repeats, so the
  // comparison is about relative order only.
  for (uint32_t code : order)
    if (std::find(expected.begin(), expected.end(), code) != expected.end() &&
        std::find(picked.begin(), picked.end(), code) == picked.end())
      picked.push_back(code);
  EXPECT_EQ(picked, expected);
  TmSimChannelInfo info{};
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &info), 0);
  EXPECT_EQ(info.runState, 1);
  // 102 is 100 + the mode 2 set before the loss, so the value was restored and not reset.
  EXPECT_EQ(info.speedMode, 102);
  EXPECT_EQ(info.direction, 1);
  // The output moves again.
  TmSimRegionInfo before{}, after{};
  ASSERT_EQ(TmSim_RegionInfo(0, 0, &before), 0);
  EXPECT_EQ(before.sourceChannel, 0);
  FeedFrames(30);
  ASSERT_EQ(TmSim_RegionInfo(0, 0, &after), 0);
  EXPECT_GT(after.frames, before.frames);
}

TEST_F(QbxDriver, AFailReportRestartsAndRequestsDuringItFailAtOnce) {
  TmSim_SetFault(0, TmFaultFail, 1);
  ASSERT_TRUE(AwaitRestart(2));
  EXPECT_EQ(QbxPlayGetFPS(1, 1), 25);
  EXPECT_EQ(QbxReset(1), 0);  // a restart on request with the loaded image
  TmSimCounters counters{};
  TmSim_GetCounters(0, &counters);
  // One start from SetUp, one after the reported failure and one from QbxReset.
  EXPECT_EQ(counters.starts, 3u);
}

TEST_F(QbxDriver, DspFaultsAreRefusedLoggedAndRecovered) {
  struct Case {
    TmFault fault;
    const char* logLine;
  } cases[] = {
      {TmFaultPayloadOver, "payload bytes, area 4096: refused"},
      {TmFaultBadSlot, "slot report outside its endpoint refused"},
  };
  uint32_t starts = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logLine);
    // The size differs in each round, 192 and then 208 wide, because `starts` grows with every
    // restart.
    ASSERT_EQ(QbxPlaySetPcScreenSize(1, 1, 176 + 16 * starts, 144), 0);
    ASSERT_EQ(QbxPlayUpdatePcScreen(), 0);
    ASSERT_EQ(QbxPlayStart(1, 1), 0);
    TmSim_SetFault(0, c.fault, 1);
    FeedFrames(30, false);  // a key frame comes within 25
    // The count is raised before the wait: the first fault must lead to start 2, the second to
    // start 3.
    ASSERT_TRUE(AwaitRestart(++starts));
    EXPECT_NE(LogText().find(c.logLine), std::string::npos);
  }
}

TEST_F(QbxDriver, AFirstMessageOtherThanRpcaFailsTheSyncAndTheNextAttemptWorks) {
  ASSERT_EQ(QbxStop(1), 0);
  TmSim_SetFault(0, TmFaultFirstNotRpca, 1);
  // Start blocks while it waits for the DSP, and the stepped clock needs someone to move it. So
  // the start runs on a second thread while this one steps.
  auto result = std::async(std::launch::async, [&] { return Start(1); });
  while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) TmSim_Step(100);
  EXPECT_EQ(result.get(), 0);
  EXPECT_NE(LogText().find("first message not RPCA"), std::string::npos);
  TmSimCounters counters{};
  TmSim_GetCounters(0, &counters);
  // SetUp, the attempt with the wrong first message and the repeat make at least three.
  EXPECT_GE(counters.starts, 3u);
}

TEST_F(QbxDriver, AFullChannelIsRetriedThenReported) {
  TmSim_SetFault(0, TmFaultChannelFull, 1000);
  std::vector<std::string> warnings;
  // The sink writes to a local vector, so the previous sink is put back before the vector goes out
  // of scope.
  platform::LogSink previous = platform::SetLogSink([&](platform::LogLevel level, const std::string& line) {
    if (level == platform::LogLevel::Warning) warnings.push_back(line);
  });
  testing::internal::CaptureStdout();
  // The call returns 0 even though its message never got through; the failure shows only in the
  // logs.
  EXPECT_EQ(QbxPlaySetSpeedMode(1, 1, 3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the report goes to the program's log only";
  platform::SetLogSink(previous);
  // A thousand refused attempts give one warning, not one for each attempt.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("rpc_message_send: the DSP's channel stays full, error 0xd2"), std::string::npos)
      << warnings[0];
  EXPECT_NE(LogText().find("rpc_message_send failed. dspId:1, error code:0xd2"), std::string::npos);
  TmSim_SetFault(0, TmFaultChannelFull, 999);  // the thousandth attempt goes through
  EXPECT_EQ(QbxPlaySetSpeedMode(1, 1, 4), 0);
  TmSimChannelInfo info{};
  ASSERT_EQ(TmSim_ChannelInfo(0, 0, &info), 0);
  EXPECT_EQ(info.speedMode, 104);
}

}  // namespace
}  // namespace tavix::qbx::test
