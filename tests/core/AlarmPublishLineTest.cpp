// The line published for an alarm that began: its fields from the device record, the
// output rules' texts, and the whole road through the core to a loopback subscriber.
#include "core/AlarmPublishLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/alarms/AlarmPublishText.h"
#include "tests/core/alarms/PublishTestSupport.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

// Device 1002 "Lobby & Hall", reached directly at 10.0.0.5:37777, two unnamed channels and
// three alarm inputs.
DeviceInfo Lobby() {
  DeviceInfo d;
  d.id = 1002;
  SetText(d.title, "Lobby & Hall");
  SetText(d.ip, "10.0.0.5");
  d.port = 37777;
  // The DDNS fields are filled although useDdns is not set, so a line for a direct login that let
  // them through would differ from the expected text.
  SetText(d.ddnsIp, "ddns.example.org");
  d.ddnsPort = 8080;
  SetText(d.ddnsDevName, "lobby&1");
  d.channelCount = 2;
  d.alarmInCount = 3;
  return d;
}

AlarmInfoRecord Alarm(int32_t code, int32_t index) {
  AlarmInfoRecord r;
  r.deviceId = 1002;
  r.alarmCode = code;
  r.index = index;
  r.state = 1;
  r.time = 1797500000;
  // The published alarmtime is this text as it stands; the numeric time does not appear in the
  // line.
  r.timeText = "2026-12-17 09:30:00";
  return r;
}

// Only channel 0 and input 2 of device 1002 get a rule, so any other index counts as having none.
// Whether other kinds of alarm are let out is not set here; tests that need it call
// SetOtherEnable.
void Rules(CAlarmInfoOutput& rules, const std::string& ruleText) {
  rules.SetRuleText(ruleText);
  AlarmInfoOutputRule channel;
  channel.plusInfo = "P1";
  rules.AddRule(1002, AlarmInfoOutputRule::kVideoChannel, 0, channel);
  AlarmInfoOutputRule input;
  input.plusInfo = "door & gate";
  rules.AddRule(1002, AlarmInfoOutputRule::kAlarmInput, 2, input);
  rules.SetOtherPlusInfo("disk");
}

// Fields are separated by &&, so an ampersand inside a value is written as &amp;. The alarm code
// 0x2102 becomes alarmtype 3000. The channel is counted from 0 in alarmchannel but from 1 in the
// rule's {CHNIDX}, which is why channel 0 appears as 0 in one field and as 1 in alarminfo.
const char kGolden[] =
    "datatype=0&&devname=Lobby &amp; Hall&&useddns=0&&devip=10.0.0.5&&devport=37777&&ddnsip=&&ddnspport=0"
    "&&ddnsdevname=&&alarmtype=3000&&alarmchannel=0&&alarmtime=2026-12-17 09:30:00"
    "&&alarminfo=Lobby &amp; Hall-1-Motion Detect&&alarminfoext=P1";

// The work is split in two steps: BuildAlarmInfoText decides whether the alarm may go out and
// fills the two texts, then BuildAlarmPublishLine puts them into the line and escapes them.
TEST(AlarmPublishLineTest, MotionOnChannelZeroGivesTheHandWrittenLine) {
  CAlarmInfoOutput rules;
  Rules(rules, "{DEVNM}-{CHNIDX}-{ALARMINFO}");
  std::string info;
  std::string ext;
  ASSERT_EQ(BuildAlarmInfoText(rules, Lobby(), Alarm(0x2102, 0), {}, info, ext), 0);
  EXPECT_EQ(BuildAlarmPublishLine(Lobby(), Alarm(0x2102, 0), info, ext), kGolden);
}

// DDNS takes precedence: with useDdns set, devip is empty and the login type changes nothing.
// Without it, login type 2 replaces the device's address by 127.0.0.1. devport stays 37777 in all
// four cases.
TEST(AlarmPublishLineTest, TheDevicesKindOfLoginDecidesTheAddressFields) {
  struct Case {
    const char* name;
    int useDdns;
    int loginType;
    const char* fields;  // from useddns to ddnsdevname
  } cases[] = {
      {"direct", 0, 0, "useddns=0&&devip=10.0.0.5&&devport=37777&&ddnsip=&&ddnspport=0&&ddnsdevname="},
      {"proxy", 0, 2, "useddns=0&&devip=127.0.0.1&&devport=37777&&ddnsip=&&ddnspport=0&&ddnsdevname="},
      {"ddns", 1, 0,
       "useddns=1&&devip=&&devport=37777&&ddnsip=ddns.example.org&&ddnspport=8080&&ddnsdevname=lobby&amp;1"},
      {"ddns and proxy", 1, 2,
       "useddns=1&&devip=&&devport=37777&&ddnsip=ddns.example.org&&ddnspport=8080&&ddnsdevname=lobby&amp;1"},
  };
  for (const Case& c : cases) {
    DeviceInfo device = Lobby();
    device.useDdns = c.useDdns;
    device.loginType = c.loginType;
    const std::string line = BuildAlarmPublishLine(device, Alarm(0x2101, 2), "i", "e");
    EXPECT_EQ(line, std::string("datatype=0&&devname=Lobby &amp; Hall&&") + c.fields +
                        "&&alarmtype=3003&&alarmchannel=2&&alarmtime=2026-12-17 09:30:00&&alarminfo=i&&alarminfoext=e")
        << c.name;
  }
}

// Codes 0x2102 to 0x2104 need a rule for their channel and 0x2101 one for its input, and the index
// must lie within the device's count. Other codes depend on the common switch alone and take their
// extra text from SetOtherPlusInfo; their index is not checked against the channels, so 4 on a
// device with two channels gives "5". They have no channel name, and the empty {CHNNM} leaves two
// spaces in a row.
TEST(AlarmPublishLineTest, OutputRulesDecideWhichAlarmsArePublishedAndWithWhichTexts) {
  struct Case {
    int32_t code;
    int32_t index;
    int32_t otherEnable;
    int result;
    const char* info;
    const char* ext;
  } cases[] = {
      {0x2102, 0, 0, 0, "1 Channel1 Motion Detect", "P1"},
      {0x2103, 0, 0, 0, "1 Channel1 Video Lost", "P1"},
      {0x2104, 0, 0, 0, "1 Channel1 Video Cover", "P1"},
      {0x2102, 1, 0, -1, "", ""},  // no rule for channel 1
      {0x2102, 2, 0, -1, "", ""},  // beyond the two channels
      {0x2102, -1, 0, -1, "", ""},
      {0x2101, 2, 0, 0, "3 AlarmChannel3 Outer Alarm", "door & gate"},
      {0x2101, 0, 0, -1, "", ""},  // no rule for input 0
      {0x2101, 3, 0, -1, "", ""},  // beyond the three inputs
      {0x2106, 0, 0, -1, "", ""},  // other kinds while their output is off
      {0x2106, 0, 1, 0, "1  Disk Full", "disk"},  // no channel name
      {0x2105, 4, 1, 0, "5  Sound Detect", "disk"},
      {0x210a, 0, 1, 0, "1  Encoder Alarm", "disk"},
      {0x2199, 0, 1, 0, "1  Other Alarms", "disk"},
  };
  CAlarmInfoOutput rules;
  Rules(rules, "{CHNIDX} {CHNNM} {ALARMINFO}");
  for (const Case& c : cases) {
    // One rules object serves all cases, so the switch is set again for each of them.
    rules.SetOtherEnable(c.otherEnable);
    std::string info = "";
    std::string ext = "";
    EXPECT_EQ(BuildAlarmInfoText(rules, Lobby(), Alarm(c.code, c.index), {}, info, ext), c.result)
        << std::hex << c.code << std::dec << "/" << c.index;
    EXPECT_EQ(info, c.info) << std::hex << c.code << std::dec << "/" << c.index;
    EXPECT_EQ(ext, c.ext) << std::hex << c.code << std::dec << "/" << c.index;
  }

  // A device no longer in the table is a zero record.
  std::string info;
  std::string ext;
  EXPECT_EQ(BuildAlarmInfoText(rules, DeviceInfo{}, Alarm(0x2102, 0), {}, info, ext), -1);
}

// The translator is applied to built-in phrases, not to names entered for a channel or input:
// "Front Door" stays bare while "Motion Detect" gets its brackets.
TEST(AlarmPublishLineTest, NamedChannelsAndInputsAreCalledByTheirNamesTranslated) {
  CAlarmInfoOutput rules;
  Rules(rules, "{CHNNM} {ALARMINFO}");
  DeviceInfo device = Lobby();
  SetText(device.channels[0].name, "Front Door");
  SetText(device.alarmIns[2].name, "Window");
  const AlarmTextTranslator brackets = [](const std::string& t) { return "[" + t + "]"; };
  std::string info;
  std::string ext;
  ASSERT_EQ(BuildAlarmInfoText(rules, device, Alarm(0x2102, 0), brackets, info, ext), 0);
  EXPECT_EQ(info, "Front Door [Motion Detect]");
  rules.SetRuleText("{CHNNM}");
  ASSERT_EQ(BuildAlarmInfoText(rules, device, Alarm(0x2101, 2), brackets, info, ext), 0);
  EXPECT_EQ(info, "Window");
  // Without a name the built-in word is translated first and the one-based number is added
  // afterwards, so the mark lands between them: "AlarmChannel#3" for input 2.
  ASSERT_EQ(BuildAlarmInfoText(rules, Lobby(), Alarm(0x2101, 2), [](const std::string& t) { return t + "#"; },
                               info, ext),
            0);
  EXPECT_EQ(info, "AlarmChannel#3");
}

// ---- through the core ----

class CorePublishTest : public ::testing::Test {
 protected:
  // Port 0 asks the system for a free port, so runs do not collide on a fixed one. Without the
  // version settings the output stays off, but the rules file is written in both cases, which lets
  // the test below tell the switch from the rules.
  void MakeCore(bool output) {
    program_ = test::MakeProgramFolder(output ? "[Version_Info]\nTavix_SupportAlarmInfoOutput=1\n"
                                                "Tavix_AlarmInfoOutputIP=127.0.0.1\nTavix_AlarmInfoOutputPort=0\n"
                                              : "");
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    // Both files have to be in place before the core is constructed, since the device is expected
    // in its table directly afterwards.
    ASSERT_TRUE(test::WriteFile(
        config_->DeviceFile,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1002\">\n"
        "<Device id=\"1002\" title=\"Lobby &amp; Hall\" ip=\"10.0.0.5\" port=\"37777\" user=\"admin\" "
        "password=\"1\" logintype=\"0\" channel=\"2\" alarm=\"0\"/>\n</Organization>\n"));
    ASSERT_TRUE(test::WriteFile(
        config_->AlarmInfoOutPutConfigFile,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<AlarmInfoOutput AlarmInfoOutputRule=\"{DEVNM}-{CHNIDX}-{ALARMINFO}\" OtherAlarmTypeOutputEnable=\"0\" "
        "OtherAlarmTypePlusInfo=\"\">\n"
        "<Channel DevID=\"1002\" ChannelType=\"0\" ChannelIndex=\"0\" PlusInfo=\"P1\"/>\n</AlarmInfoOutput>\n"));
    core_ = std::make_unique<CClientCore>(*config_, test::QuietCoreParts());
    ASSERT_EQ(core_->GetDevice(1002).id, 1002) << "device.xml fixture did not load";
  }
  void TearDown() override {
    // core_ is still null if an assertion in MakeCore failed before the core was built.
    if (core_) core_->Shutdown();
    core_.reset();
    config_.reset();
  }

  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
  test::PublishSubscriber subscriber_;
};

TEST_F(CorePublishTest, AnAlarmReachesASubscriberAsTheHandWrittenLine) {
  MakeCore(true);
  ASSERT_TRUE(subscriber_.Connect(core_->AlarmPublisher()));
  // The refused alarm goes first on purpose: the first message the subscriber reads is the one for
  // channel 0, so nothing was sent for channel 1.
  EXPECT_EQ(core_->PublishAlarm(Alarm(0x2102, 1)), -1) << "no rule for channel 1";
  EXPECT_EQ(core_->PublishAlarm(Alarm(0x2102, 0)), 0);
  EXPECT_EQ(subscriber_.ReadMessage(), test::ExpectedPublishMessage(kGolden));

  std::string info;
  std::string ext;
  ASSERT_EQ(core_->BuildAlarmInfo(Alarm(0x2102, 0), info, ext), 0);
  // The core returns the text with a plain ampersand; escaping belongs to the published line.
  EXPECT_EQ(info, "Lobby & Hall-1-Motion Detect");
  EXPECT_EQ(ext, "P1");
  AlarmInfoRecord unknown = Alarm(0x2102, 0);
  // The device file holds 1002 alone, so no record is found for this id and both calls refuse the
  // alarm.
  unknown.deviceId = 1003;
  EXPECT_EQ(core_->BuildAlarmInfo(unknown, info, ext), -1);
  EXPECT_EQ(core_->PublishAlarm(unknown), -1);
}

TEST_F(CorePublishTest, NothingIsPublishedWhileOutputIsOff) {
  MakeCore(false);
  EXPECT_EQ(core_->AlarmPublisher().Port(), 0) << "the server did not start";
  EXPECT_EQ(core_->PublishAlarm(Alarm(0x2102, 0)), -1);
  std::string info;
  std::string ext;
  // The same alarm passes the rules here, so the -1 from PublishAlarm comes from the output being
  // off.
  EXPECT_EQ(core_->BuildAlarmInfo(Alarm(0x2102, 0), info, ext), 0) << "the rules alone would let it out";
}

}  // namespace
}  // namespace tavix
