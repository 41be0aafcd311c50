// The alarm-linked video output: its rule file, and what decoders and decoder servers are
// sent for the alarm windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/alarms/CAlarmLinkVideoOutput.h"
#include "tests/core/alarms/AlarmVideoOutputFakes.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::FakeAlarmOutputHost;

// Each test starts with six alarm windows, the standard targets and a rule file path in a
// temporary folder where nothing has been saved yet.
class AlarmVideoOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir("alarm-output");
    file_ = (dir_ / "AlarmLinkVideoOutput.xml").string();
    host_.AddStandardTargets();
    host_.AddCamerasAndWindows(6);
    output_.SetHost(&host_);
    // The file does not exist yet. The call still matters, because it gives the output the path
    // that SetOutput later writes to.
    output_.LoadFile(file_);
  }
  std::tuple<int, int, int> Rule() {
    int type = 0, id = 0, display = 0;
    output_.GetOutput(type, id, display);
    return {type, id, display};
  }

  fs::path dir_;
  std::string file_;
  FakeAlarmOutputHost host_;
  // Declared after host_ and so destroyed before it, which keeps the host pointer given in SetUp
  // valid for the output's whole life.
  CAlarmLinkVideoOutput output_;
};

TEST_F(AlarmVideoOutputTest, RuleFileRoundTripAndMissingFile) {
  // No rule reads as type -1 with id and display 0.
  EXPECT_EQ(Rule(), std::make_tuple(-1, 0, 0));
  EXPECT_EQ(output_.SetOutput(2, 21, 1), 0);
  // The whole text is compared, so the attribute order, the quotes and the final line break are
  // part of the format.
  EXPECT_EQ(test::ReadFile(file_),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<AlarmLinkVideoOutput DeviceType=\"2\" DeviceId=\"21\" DisplayIndex=\"1\"/>\n");
  // A second object without a host shows that the values come from the file and that loading needs
  // no host.
  CAlarmLinkVideoOutput again;
  EXPECT_EQ(again.LoadFile(file_), 0);
  int type = 0, id = 0, display = 0;
  again.GetOutput(type, id, display);
  EXPECT_EQ(std::make_tuple(type, id, display), std::make_tuple(2, 21, 1));
  // A missing file or a foreign root leaves no output.
  EXPECT_EQ(again.Load((dir_ / "none.xml").string()), -1);
  // The rule 2, 21, 1 loaded before must be gone: a failed load resets the rule instead of keeping
  // the old one.
  again.GetOutput(type, id, display);
  EXPECT_EQ(std::make_tuple(type, id, display), std::make_tuple(-1, 0, 0));
  test::WriteFile(dir_ / "other.xml", "<Other DeviceType=\"1\"/>");
  EXPECT_EQ(again.Load((dir_ / "other.xml").string()), -1);
}

TEST_F(AlarmVideoOutputTest, UnchangedRuleNeitherSavesNorOutputs) {
  ASSERT_EQ(output_.SetOutput(1, 12, 0), 0);
  // Setting a rule also sends it at once. Decoder B has one channel, so six windows give one
  // entry.
  ASSERT_EQ(host_.sets.size(), 1u);
  // With the file gone, a save by the next call would show as the file coming back.
  fs::remove(file_);
  EXPECT_EQ(output_.SetOutput(1, 12, 0), -1);
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(host_.sets.size(), 1u);
}

TEST_F(AlarmVideoOutputTest, UnwritableFileIsReportedAndTheRuleStillApplies) {
  // The file's folder is a plain file: no write can succeed, whoever runs the test.
  ASSERT_TRUE(test::WriteFile(dir_ / "blocker", "x"));
  // Loading from the new path fails, but it moves the place where the next save goes.
  output_.LoadFile((dir_ / "blocker" / "AlarmLinkVideoOutput.xml").string());
  // -2 reports the failed save, apart from the -1 of an unchanged rule. The rule in memory and the
  // sending are not undone.
  EXPECT_EQ(output_.SetOutput(1, 12, 0), -2);
  EXPECT_EQ(Rule(), std::make_tuple(1, 12, 0));
  EXPECT_EQ(host_.sets.size(), 1u);
  EXPECT_EQ(host_.log.size(), 1u);
}

// Decoder A (4 displays, 16 channels) takes up to four cameras on each display, at channels
// 4d to 4d + 3; decoder B (as many channels as displays) one.
TEST_F(AlarmVideoOutputTest, DecoderChannelsPerDisplay) {
  struct Case {
    int decoder, display;
    std::vector<int> channels;
  };
  // Decoder A has 16 / 4 = 4 channels for each display, so display 2 starts at 4 * 2 = 8 and ends
  // at 11. Six windows are on offer, and the last two find no channel.
  const Case cases[] = {{11, 0, {0, 1, 2, 3}}, {11, 2, {8, 9, 10, 11}}, {11, 3, {12, 13, 14, 15}}, {12, 0, {0}}};
  for (const Case& c : cases) {
    host_.sets.clear();
    // The last argument picks one alarm window; -1 takes them all.
    EXPECT_EQ(output_.Output(1, c.decoder, c.display, -1), 0);
    std::vector<int> got;
    for (const auto& s : host_.sets) {
      EXPECT_EQ(s.decoderId, c.decoder);
      got.push_back(s.decodeChannel);
    }
    EXPECT_EQ(got, c.channels) << "decoder " << c.decoder << " display " << c.display;
    ASSERT_FALSE(host_.sets.empty());
    // The first channel set belongs to window 0, which shows channel 0 of device 1001 at 10.0.0.1.
    EXPECT_EQ(host_.sets[0].source.address, "10.0.0.1");
    EXPECT_EQ(host_.sets[0].source.channel, 0);
    EXPECT_EQ(host_.sets[0].source.enable, 1);
  }
  // Out of range, logged out or unknown: nothing is sent.
  host_.sets.clear();
  // Displays count from 0, so 4 is the first one past decoder A's four.
  EXPECT_EQ(output_.Output(1, 11, 4, -1), -1);
  EXPECT_EQ(output_.Output(1, 99, 0, -1), -1);
  host_.decoders[12].loggedIn = false;
  EXPECT_EQ(output_.Output(1, 12, 0, -1), -1);
  // Type 1 is a decoder and type 2 a decoder server; 3 is neither, although decoder 11 exists and
  // is logged in.
  EXPECT_EQ(output_.Output(3, 11, 0, -1), -1);
  EXPECT_TRUE(host_.sets.empty());
}

TEST_F(AlarmVideoOutputTest, SkippedWindowsLeaveTheirSlotAndNoCredentialIsLogged) {
  // Window 0: a proxy-reached camera; window 1: an address over 16 characters; window 2: a
  // channel that fails once; then three that fit.
  host_.cameras[1001].loginType = 2;
  host_.cameras[1002].address = "camera-with-a-long-name.example";
  host_.cameras[1002].password = "s3cret-pass";
  host_.cameras[1001].password = "hidden-pw";
  host_.windows = {{true, 1001, 0, 0}, {true, 1002, 1, 0}, {true, 1003, 2, 0},
                   {true, 1003, 3, 0}, {false, 0, 0, 0},  {true, 1003, 5, 1}, {true, 1003, 6, 0}};
  // Windows 0 and 1 are passed over before anything is sent, so the one failure falls on window 2.
  host_.failChannels = 1;
  EXPECT_EQ(output_.Output(1, 11, 1, -1), 0);
  std::vector<std::pair<int, int>> got;  // decode channel, camera channel
  for (const auto& s : host_.sets) got.emplace_back(s.decodeChannel, s.source.channel);
  // Display 1 starts at decode channel 4. Windows 0, 1, 2 and 4 use up no channel, so windows 3, 5
  // and 6 get 4, 5 and 6 without a gap; channel 4, where window 2 failed, is used again for window
  // 3.
  const std::vector<std::pair<int, int>> expected = {{4, 3}, {5, 5}, {6, 6}};
  EXPECT_EQ(got, expected);
  ASSERT_EQ(host_.log.size(), 2u);
  for (const std::string& line : host_.log) {
    EXPECT_EQ(line.find("hidden-pw"), std::string::npos) << line;
    // Only the start of the password is searched for, so a shortened one in the log is found too.
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    EXPECT_EQ(line.find("admin"), std::string::npos) << line;
  }
}

TEST_F(AlarmVideoOutputTest, ServerPlansLeaveMultiPlayOut) {
  // Window 1 shows channel 1000, the multi-play channel, and window 2 shows nothing; neither gets
  // an item in the plan.
  host_.windows = {{true, 1001, 0, 0}, {true, 1002, 1000, 0}, {false, 0, 0, 0}, {true, 1003, 4, 1}};
  EXPECT_EQ(output_.Output(2, 21, 1, -1), 0);
  ASSERT_EQ(host_.plans.size(), 1u);
  const auto& plan = host_.plans[0];
  EXPECT_EQ(plan.serverId, 21);
  EXPECT_EQ(plan.display, 1);
  ASSERT_EQ(plan.items.size(), 2u);
  EXPECT_EQ(plan.items[0].channel, 0);
  EXPECT_EQ(plan.items[0].window, 0);
  EXPECT_EQ(plan.items[1].channel, 4);
  // Window 3 keeps its own number although only two items are sent. Decode channels, by contrast,
  // close up over skipped windows.
  EXPECT_EQ(plan.items[1].window, 3);
  EXPECT_EQ(plan.items[1].streamType, 1);
  for (const auto& item : plan.items) {
    EXPECT_EQ(item.windowCount, 2);
    EXPECT_EQ(std::make_tuple(item.stayTime, item.preset, item.reserved), std::make_tuple(20, -1, 0));
  }
  // One window alone is window 0 of a plan of one.
  host_.plans.clear();
  // Alarm window 3 is sent alone here, and its item is numbered 0 instead of 3.
  EXPECT_EQ(output_.Output(2, 21, 0, 3), 0);
  ASSERT_EQ(host_.plans.size(), 1u);
  ASSERT_EQ(host_.plans[0].items.size(), 1u);
  EXPECT_EQ(host_.plans[0].items[0].window, 0);
  EXPECT_EQ(host_.plans[0].items[0].windowCount, 1);
  EXPECT_EQ(output_.Output(2, 21, 2, -1), -1);
}

TEST_F(AlarmVideoOutputTest, WithoutTheDialogNothingIsSentButTheRuleStays) {
  host_.exclusive = 0;
  // The result tells whether the rule was taken and saved, not whether anything was sent. Refresh
  // and Output do report -1.
  EXPECT_EQ(output_.SetOutput(1, 11, 0), 0);
  EXPECT_EQ(output_.Refresh(), -1);
  EXPECT_EQ(output_.Output(2, 21, 0, -1), -1);
  EXPECT_TRUE(host_.sets.empty());
  EXPECT_TRUE(host_.plans.empty());
  EXPECT_EQ(Rule(), std::make_tuple(1, 11, 0));
}

TEST_F(AlarmVideoOutputTest, LoginsRefreshAndDeletionsClearTheChosenTargetOnly) {
  ASSERT_EQ(output_.SetOutput(2, 21, 0), 0);
  // SetOutput has already sent one plan, which would hide whether a login sends another.
  host_.plans.clear();
  // The first call has the right kind but another id, the second the right id but another kind.
  // Both must match, as decoders and servers are told apart by type and not by id alone.
  output_.OnDecoderServerLogin(22);
  output_.OnDecoderLogin(21);
  EXPECT_TRUE(host_.plans.empty());
  output_.OnDecoderServerLogin(21);
  EXPECT_EQ(host_.plans.size(), 1u);

  output_.OnDecoderServerRemoved(22);
  output_.OnDecoderRemoved(21);
  EXPECT_EQ(Rule(), std::make_tuple(2, 21, 0));
  output_.OnDecoderServerRemoved(21);
  EXPECT_EQ(Rule(), std::make_tuple(-1, 0, 0));
  // The cleared rule is saved as well, so the removed server does not come back at the next load.
  EXPECT_NE(test::ReadFile(file_).find("DeviceType=\"-1\" DeviceId=\"0\" DisplayIndex=\"0\""), std::string::npos);
}

TEST_F(AlarmVideoOutputTest, RefreshWithARunnerReadsTheWindowsNowAndSendsLater) {
  std::vector<std::function<void()>> queued;
  bool accept = true;
  // The runner keeps the calls instead of running them, so the test decides when the sending
  // happens. Returning false means the call was refused and will not run.
  output_.SetRunner([&](std::function<void()> call) {
    if (accept) queued.push_back(std::move(call));
    return accept;
  });
  // Success here means the call was queued; nothing has reached the decoder yet.
  EXPECT_EQ(output_.SetOutput(1, 12, 0), 0);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_TRUE(host_.sets.empty());
  host_.windows[0].channel = 9;  // changed after the refresh read it
  queued[0]();
  ASSERT_EQ(host_.sets.size(), 1u);
  // Window 0 now shows channel 9, but the queued call still sends the 0 that was read when the
  // rule was set.
  EXPECT_EQ(host_.sets[0].source.channel, 0);
  accept = false;
  EXPECT_EQ(output_.Refresh(), -1);
}

TEST_F(AlarmVideoOutputTest, OffersTheHostsDecodersAndServers) {
  EXPECT_EQ(output_.GetDecoders().size(), 2u);
  ASSERT_EQ(output_.GetServers().size(), 1u);
  EXPECT_EQ(output_.GetServers()[0].displayNames[0], "Wall left");
}

}  // namespace
}  // namespace tavix
