// The output rules applied to single alarms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alarms/AlarmInfoDecision.h"
#include "core/alarms/AlarmPublishText.h"

namespace tavix {
namespace {

TEST(AlarmInfoDecisionTest, RulesDecideWhatIsPublished) {
  CAlarmInfoOutput rules;
  // Both placeholders are filled from the alarm. A channel without a name becomes "Channel" and
  // its index, so "Gate" and "Channel0" give "GateChannel0".
  rules.SetRuleText("{DEVNM}/{CHNNM}");
  AlarmInfoOutputRule channel;
  channel.plusInfo = "zone A";
  rules.AddRule(5, AlarmInfoOutputRule::kVideoChannel, 0, channel);
  AlarmInfoOutputRule input;
  input.plusInfo = "door";
  rules.AddRule(5, AlarmInfoOutputRule::kAlarmInput, 1, input);
  rules.SetOtherPlusInfo("others");

  struct Case {
    int32_t code;
    int32_t index;
    int32_t otherEnable;
    bool publish;
    std::string info;
    std::string ext;
  };
  // Motion and video loss look for a video channel rule, external inputs for an input rule. The
  // other codes ignore both and depend on otherEnable alone. An alarm that is not published leaves
  // both texts empty.
  const std::vector<Case> cases = {
      {kAlarmMotion, 0, 0, true, "GateChannel0", "zone A"},   // the slash is removed
      {kAlarmVideoLoss, 0, 0, true, "GateChannel0", "zone A"},
      {kAlarmMotion, 1, 0, false, "", ""},                     // no rule for channel 1
      {kAlarmMotion, 4, 0, false, "", ""},                     // beyond the channel count
      {kAlarmExternalInput, 1, 0, true, "GateAlarmChannel1", "door"},
      {kAlarmExternalInput, 2, 0, false, "", ""},              // beyond the input count
      {kAlarmDiskFull, 0, 0, false, "", ""},
      {kAlarmDiskFull, 0, 1, true, "Gate", "others"},
      {1234, 0, 1, true, "Gate", "others"},
  };
  for (const Case& c : cases) {
    rules.SetOtherEnable(c.otherEnable);
    AlarmInfoInput alarm;
    alarm.deviceId = 5;
    alarm.deviceTitle = "Gate";
    alarm.alarmCode = c.code;
    alarm.index = c.index;
    // Four channels make 0 to 3 valid and two inputs 0 and 1, so the cases with index 4 and input
    // 2 are just outside.
    alarm.channelCount = 4;
    alarm.inputCount = 2;
    const AlarmInfoDecision d = DecideAlarmInfo(rules, alarm);
    EXPECT_EQ(d.publish, c.publish) << c.code << "/" << c.index;
    EXPECT_EQ(d.alarmInfo, c.info) << c.code << "/" << c.index;
    EXPECT_EQ(d.alarmInfoExt, c.ext) << c.code << "/" << c.index;
  }
}

TEST(AlarmInfoDecisionTest, NamedChannelsAndTranslatedTexts) {
  CAlarmInfoOutput rules;
  rules.SetRuleText("{CHNIDX} {CHNNM} {ALARMINFO} {RECTYPE} {DEVID}");
  AlarmInfoOutputRule rule;
  // A rule with empty extra text is still a rule and is enough for publishing.
  rules.AddRule(9, AlarmInfoOutputRule::kVideoChannel, 2, rule);
  AlarmInfoInput alarm;
  alarm.deviceId = 9;
  alarm.alarmCode = kAlarmVideoCover;
  alarm.index = 2;
  alarm.channelCount = 4;
  alarm.channelName = "Lobby";
  // The brackets show what goes through the translation: only the alarm's text does, not the
  // channel name or the record type. The channel index is printed from 1, so index 2 gives 3.
  const AlarmInfoDecision d = DecideAlarmInfo(rules, alarm, [](const std::string& t) { return "[" + t + "]"; });
  EXPECT_TRUE(d.publish);
  EXPECT_EQ(d.alarmInfo, "3 Lobby [Video Cover] AlarmPublish 9");
}

}  // namespace
}  // namespace tavix
