// The abnormity page of types 28 and 31 and the alarm centre page over devsim: Save
// unchanged keeps devsim's records byte for byte, an edit changes only its own bytes and
// keeps the action bits without a control, a refused save or read is reported, and a
// record not read is never sent.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/pages/CAbnormityPage.h"
#include "controls/paramdesk/pages/CAlarmCenterPage.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigLayouts.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sim/devsim/AlarmPageRecords.h"
#include "tests/BuildPaths.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/PageDriving.h"
#include "ui/kit/IpAddressEdit.h"

namespace tavix::paramdesk::test {
namespace abnormity_page_test {
namespace {

using namespace tavix::test::operate;

namespace l = devproto::layout::alarm;
namespace b = devproto::layout::alarm::abnormity;
namespace e = devproto::layout::alarm::entries;
namespace c = devproto::layout::alarm::center;
using P = CAbnormityPage;
using C = CAlarmCenterPage;

// Copies the bytes because the offset need not be aligned for a uint32_t. The caller must make
// sure that four bytes follow it.
uint32_t U32(const std::vector<uint8_t>& r, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, r.data() + at, 4);
  return v;
}

// Level and outputs decide which rows the page shows, so they can be set per test. The eight
// channels fix the number of record boxes.
devsim::DeviceProfile Profile(int type, int level = 5, int outputs = 2) {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  profile.deviceType = type;
  profile.channels = 8;
  profile.alarmInputs = 4;
  profile.alarmOutputs = outputs;
  profile.protocolLevel = level;
  return profile;
}

class AbnormityPageTest : public HostValueControlTest {
 protected:
  // The device's record: as written, or the default it answers until then.
  std::vector<uint8_t> Stored(int32_t command) {
    // The index -1 addresses the record of the whole device, as in the Put calls below.
    if (auto stored = device_->Stored(command, -1)) return *stored;
    // A command without a default gives an empty record, so tests check for that before they
    // compare.
    return devsim::AlarmDefaultRecord(static_cast<uint16_t>(command), devproto::kDeviceWide, profile_)
        .value_or(std::vector<uint8_t>{});
  }
};

// Record 62 holds the three disk events, 63 the network error and 55 the IP conflict, so five
// events are spread over three records.
constexpr int32_t kAbnormityRecords[] = {62, 63, 55};

TEST_F(AbnormityPageTest, EachEventShowsDevsimsRecordsAndSaveUnchangedKeepsThemByteForByte) {
  for (int type : {28, 31}) {
    SCOPED_TRACE(type);
    Start(Profile(type));
    std::map<int32_t, std::vector<uint8_t>> before;
    for (int32_t r : kAbnormityRecords) {
      // Taken before the page opens, so that whatever the page writes is compared with the
      // untouched state.
      before[r] = Stored(r);
      // Two empty records would compare as equal and the test would prove nothing.
      ASSERT_FALSE(before[r].empty()) << r;
    }
    auto* page = OpenPage<P>(*ctrl_, "ABNORMITY", 42);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Items(page, P::kEvent),
              (std::vector<std::string>{"No Disk", "Disk Error", "Low Disk Space", "Network Error", "IP Conflict"}));
    EXPECT_TRUE(page->GetDlgItem(P::kGroup)->isHidden());
    EXPECT_TRUE(page->GetDlgItem(P::kSave)->isEnabled());
    EXPECT_EQ(page->ShownEvent(), 0);
    EXPECT_EQ(page->IsDlgButtonChecked(P::kEnable), 1);
    EXPECT_EQ(page->IsDlgButtonChecked(CLinkageControls::kAlarmOutMaster), 1);
    EXPECT_EQ(page->IsDlgButtonChecked(P::kFirstAlarmOut), 1);
    EXPECT_TRUE(Shown(page, P::kFirstAlarmOut + 1));
    EXPECT_FALSE(Shown(page, P::kFirstAlarmOut + 2)) << "two outputs";
    EXPECT_EQ(page->GetItemText(P::kAlarmLatch), "10");
    EXPECT_EQ(page->GetItemText(P::kAlarmLatchRange), "1~300") << "no bounds from the host";
    // Every event shown once, then saved unchanged.
    for (int i = 4; i >= 0; --i) Choose(page, P::kEvent, i);
    Choose(page, P::kEvent, 3);
    // Eight channels give eight record boxes, the last at offset 7.
    EXPECT_TRUE(Shown(page, P::kFirstRecord + 7));
    EXPECT_FALSE(Shown(page, P::kFirstRecord + 8));
    EXPECT_EQ(Shown(page, CLinkageControls::kRecordMaster), type != 31);
    Save(page, "abnormity-page-" + std::to_string(type));
    // The counts below must cover this one save, without the reads and writes that came before.
    device_->device().ClearTrace();
    modal_.ClearCalls();
    page->OnSave();
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes()[0]);
    for (int32_t r : kAbnormityRecords) {
      // The three records are written even though nothing was edited, once each.
      EXPECT_EQ(Count("set config " + std::to_string(r)), 1u) << r;
      EXPECT_EQ(Differences(before[r], Stored(r)), std::vector<size_t>{}) << r;
    }
    // Ends the device and the control so that Start can set up the next type. The framework calls
    // TearDown again after the test, so it must bear a second call.
    TearDown();
  }
}

TEST_F(AbnormityPageTest, AnEditChangesOnlyItsBytesAndTheRawRecordsKeepThePtzBit) {
  Start(Profile(28));
  const std::vector<uint8_t> disk = Stored(62), net = Stored(63);
  // Offsets add up from the event's place in the record and its linkage part; the entry offsets
  // are added where they are used.
  const size_t diskError = b::kDiskError + b::kLinkage, netLink = b::kNetLinkage;
  // The PTZ action has no control on the page. Unless its bit is set beforehand, the checks at the
  // end could not tell whether a save keeps it.
  ASSERT_NE(U32(disk, diskError + e::kFlags) & l::kActionPtz, 0u) << "devsim's PTZ bit";
  ASSERT_NE(U32(net, netLink + e::kFlags) & l::kActionPtz, 0u);
  auto* page = OpenPage<P>(*ctrl_, "ABNORMITY", 42);
  ASSERT_NE(page, nullptr);
  Choose(page, P::kEvent, 1);  // "Disk Error"
  Click(page, CLinkageControls::kMail);
  // The mail edit of the event left behind must be remembered, since a single save below has to
  // write both edits.
  Choose(page, P::kEvent, 3);  // "Network Error": record channel 3
  Click(page, P::kFirstRecord + 2);
  page->OnSave();
  EXPECT_TRUE(Boxes().empty());
  const std::vector<uint8_t> diskAfter = Stored(62), netAfter = Stored(63);
  // The flags take four bytes, but the mail bit lies in the first of them, so one offset differs.
  EXPECT_EQ(Differences(disk, diskAfter), std::vector<size_t>{diskError + e::kFlags});
  EXPECT_EQ(U32(diskAfter, diskError + e::kFlags), U32(disk, diskError + e::kFlags) | l::kActionMail);
  // The record channels take one byte each, so the third box changes the byte at offset 2.
  EXPECT_EQ(Differences(net, netAfter), std::vector<size_t>{netLink + e::kRecord + 2});
  EXPECT_NE(U32(diskAfter, diskError + e::kFlags) & l::kActionPtz, 0u);
  EXPECT_NE(U32(netAfter, netLink + e::kFlags) & l::kActionPtz, 0u);
}

TEST_F(AbnormityPageTest, ValuesOutsideTheirBoundsAreShownAndSavedWithinThem) {
  // This setting gives the upper bound of the latch times and makes 900 come back as 300 below.
  Start(Profile(28), {{"CfgFunction/FUNC_Latch_Time", "300"}});
  std::vector<uint8_t> disk = Stored(62);
  const size_t noDisk = b::kNoDisk + b::kLinkage;
  devproto::WriteU32(&disk[noDisk + e::kAlarmLatch], 0);
  devproto::WriteU32(&disk[noDisk + e::kRecordLatch], 5);
  devproto::WriteU32(&disk[noDisk + e::kEventLatch], 900);
  disk[b::kLowDisk + b::kLowerLimit] = 150;
  // The record must be in the device before the page opens, because the page shows what it reads
  // then.
  device_->Put(62, -1, disk);
  auto* page = OpenPage<P>(*ctrl_, "ABNORMITY", 42);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetItemText(P::kAlarmLatch), "1");
  Choose(page, P::kEvent, 2);  // "Low Disk Space"
  EXPECT_TRUE(Shown(page, P::kLowerLimit));
  EXPECT_EQ(page->GetItemText(P::kLowerLimit), "99");
  EXPECT_TRUE(Shown(page, CLinkageControls::kAlarmUpload));
  Choose(page, P::kEvent, 4);  // "IP Conflict"
  EXPECT_FALSE(Shown(page, CLinkageControls::kAlarmUpload));
  EXPECT_FALSE(Shown(page, P::kLowerLimit));
  // Nothing was typed, yet the save writes the bounded values: 0 becomes 1 for the alarm latch, 5
  // becomes 10 for the record latch, 900 becomes 300 for the event latch and the limit of 150
  // becomes 99.
  page->OnSave();
  const std::vector<uint8_t> after = Stored(62);
  EXPECT_EQ(U32(after, noDisk + e::kAlarmLatch), 1u);
  EXPECT_EQ(U32(after, noDisk + e::kRecordLatch), 10u);
  EXPECT_EQ(U32(after, noDisk + e::kEventLatch), 300u);
  EXPECT_EQ(after[b::kLowDisk + b::kLowerLimit], 99);
}

TEST_F(AbnormityPageTest, LevelFourAndADeviceWithoutOutputsShowOnlyTheirRows) {
  struct Case {
    const char* why;
    int level, outputs;
    bool enable, latch, tip, mail, outRow;
  };
  // The two cases are opposites: level 4 hides enable, latches, tip and mail but keeps the output
  // row, while a device without outputs loses just that row.
  const Case cases[] = {
      {"level 4", 4, 2, false, false, false, false, true},
      {"no alarm outputs", 5, 0, true, true, true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    Start(Profile(28, k.level, k.outputs));
    const std::vector<uint8_t> disk = Stored(62);
    auto* page = OpenPage<P>(*ctrl_, "ABNORMITY", 42);
    ASSERT_NE(page, nullptr);
    Choose(page, P::kEvent, 3);
    EXPECT_EQ(Shown(page, P::kEnable), k.enable);
    EXPECT_EQ(Shown(page, P::kAlarmLatch), k.latch);
    EXPECT_EQ(Shown(page, P::kRecordLatch), k.latch);
    EXPECT_EQ(Shown(page, CLinkageControls::kLocalTip), k.tip);
    EXPECT_EQ(Shown(page, CLinkageControls::kMail), k.mail);
    EXPECT_EQ(Shown(page, CLinkageControls::kAlarmOutMaster), k.outRow);
    EXPECT_EQ(Shown(page, CLinkageControls::kAlarmOutLabel), k.outRow);
    EXPECT_EQ(Shown(page, P::kFirstAlarmOut), k.outRow);
    if (k.level < 5) {
      // The masters follow the action mask and cannot be changed.
      EXPECT_EQ(page->IsDlgButtonChecked(CLinkageControls::kRecordMaster), 1);
      EXPECT_FALSE(page->GetDlgItem(CLinkageControls::kRecordMaster)->isEnabled());
      EXPECT_FALSE(page->GetDlgItem(CLinkageControls::kAlarmOutMaster)->isEnabled());
    }
    page->OnSave();
    // Hidden rows must not put their control states into the record, so an unedited save changes
    // no byte.
    EXPECT_EQ(Differences(disk, Stored(62)), std::vector<size_t>{});
    TearDown();
  }
}

TEST_F(AbnormityPageTest, ARefusedSaveSaysSoAndARecordNotReadIsNeitherOfferedNorSent) {
  // With this setting a successful save shows a notice about a restart, so success and failure
  // each show one box and the text tells them apart.
  Start(Profile(31), {{"CfgFunction/FUNC_Save_Notice", "1"}});
  auto* page = OpenPage<P>(*ctrl_, "ABNORMITY", 42);
  ASSERT_NE(page, nullptr);
  modal_.ClearCalls();
  page->OnSave();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("restart"), std::string::npos) << Boxes()[0];

  // The disk record refused: the failure box, no notice.
  const std::vector<uint8_t> disk = Stored(62);
  device_->device().config().RefuseWrites(62, true);
  Choose(page, P::kEvent, 1);
  // A real edit, so the unchanged record further down shows that the device refused it.
  Click(page, CLinkageControls::kMail);
  modal_.ClearCalls();
  page->OnSave();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Operation failed!");
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox)[0].caption, "Error!");
  EXPECT_EQ(Stored(62), disk);
  // Writing is allowed again, so the next part tests the refused read alone.
  device_->device().config().RefuseWrites(62, false);

  // The IP conflict unread: said on refresh, not offered, and Save sends none of it.
  device_->device().config().RefuseReads(55, true);
  modal_.ClearCalls();
  page->OnRefresh();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Operation failed!");
  // The IP conflict is last in the list, so leaving it out does not shift the positions of the
  // other events.
  EXPECT_EQ(Items(page, P::kEvent), (std::vector<std::string>{"No Disk", "Disk Error", "Low Disk Space", "Network Error"}));
  EXPECT_EQ(page->ShownEvent(), 1) << "the event shown before";
  device_->device().ClearTrace();
  modal_.ClearCalls();
  page->OnSave();
  // A record that could not be read does not make the save fail: the others are written and the
  // usual notice appears.
  EXPECT_EQ(Boxes().size(), 1u) << "the notice only";
  EXPECT_EQ(Count("set config 55"), 0u);
  EXPECT_EQ(Count("set config 62"), 1u);

  // Nothing read: the page is disabled and Save sends nothing.
  for (int32_t r : kAbnormityRecords) device_->device().config().RefuseReads(static_cast<uint16_t>(r), true);
  page->OnRefresh();
  // Refresh stays enabled while Save does not, so the user can try to read again.
  EXPECT_FALSE(page->GetDlgItem(P::kSave)->isEnabled());
  EXPECT_TRUE(page->GetDlgItem(P::kRefresh)->isEnabled());
  EXPECT_EQ(page->ShownEvent(), -1);
  device_->device().ClearTrace();
  // Called directly, past the disabled button, to show that the page itself holds back records it
  // has not read.
  page->OnSave();
  for (int32_t r : kAbnormityRecords) EXPECT_EQ(Count("set config " + std::to_string(r)), 0u) << r;
}

// --- the alarm centre ---

TEST_F(AbnormityPageTest, AlarmCentreShowsDevsimsRecordAndSavesOnlyWhatChanged) {
  Start(Profile(5));
  const std::vector<uint8_t> before = Stored(34);
  // The offsets used below are valid only for a record of this size.
  ASSERT_EQ(before.size(), c::kSize);
  auto* page = OpenPage<C>(*ctrl_, "ALARM CENTER", 21);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->IsDlgButtonChecked(C::kEnable), 1);
  EXPECT_EQ(helpers::GetIpText(page->Item<ui::IpAddressEdit>(C::kHostIp)), "127.0.0.1");
  EXPECT_EQ(page->GetItemText(C::kHostPort), "6000");
  EXPECT_EQ(page->GetCurSel(C::kDay), 1);
  EXPECT_EQ(page->GetCurSel(C::kHour), 8);
  // The day list has nine entries and the hour list 24. The hour's position is also the stored
  // value, as the save with 9 shows below.
  EXPECT_EQ(Items(page, C::kDay).size(), 9u);
  EXPECT_EQ(Items(page, C::kHour).size(), 24u);
  Save(page, "alarm-center-page");
  modal_.ClearCalls();
  page->OnSave();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Differences(before, Stored(34)), std::vector<size_t>{});

  // The hour and the port: their bytes only. A port typed as 0 becomes 1.
  Choose(page, C::kHour, 9);
  auto* port = page->Item<QLineEdit>(C::kHostPort);
  // The text is corrected at once, not just at the save.
  port->setText("0");
  EXPECT_EQ(port->text().toStdString(), "1");
  port->setText("6001");
  page->OnSave();
  const std::vector<uint8_t> after = Stored(34);
  // 6000 is 0x1770 and 6001 is 0x1771, so of the port only the low byte, stored first, differs.
  EXPECT_EQ(Differences(before, after), (std::vector<size_t>{c::kHostPort, c::kReportHour}));
  EXPECT_EQ(after[c::kHostPort], 0x71);
  EXPECT_EQ(U32(after, c::kReportHour), 9u);
}

TEST_F(AbnormityPageTest, AlarmCentreEdgeCases) {
  struct Case {
    const char* why;
    // Alters the record before the page opens; the check then looks at the page and saves it, and
    // the loop compares what the device holds afterwards.
    std::function<void(std::vector<uint8_t>&)> change;
    std::function<void(C*, ui::ScriptedModalService&)> check;
  };
  const Case cases[] = {
      {"0.0.0.0 is shown empty and saved as an empty text",
       [](std::vector<uint8_t>& r) { std::memcpy(&r[c::kHostIp], "0.0.0.0", 8); },
       [](C* p, ui::ScriptedModalService&) {
         EXPECT_EQ(helpers::GetIpText(p->Item<ui::IpAddressEdit>(C::kHostIp)), "");
         p->OnSave();
       }},
      {"without report time no day or hour",
       [](std::vector<uint8_t>& r) { devproto::WriteU32(&r[c::kTimeSupported], 0); },
       [](C* p, ui::ScriptedModalService&) {
         EXPECT_TRUE(p->GetDlgItem(C::kDay)->isHidden());
         EXPECT_TRUE(p->GetDlgItem(C::kHour)->isHidden());
         p->OnSave();
       }},
      {"a day outside the list selects nothing and is kept",
       [](std::vector<uint8_t>& r) { devproto::WriteU32(&r[c::kReportDay], 12); },
       [](C* p, ui::ScriptedModalService&) {
         // The list has nine entries, so 12 has no place in it. The save must keep the 12 and not
         // write the missing selection.
         EXPECT_EQ(p->GetCurSel(C::kDay), -1);
         p->OnSave();
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    Start(Profile(5));
    std::vector<uint8_t> record = Stored(34);
    k.change(record);
    device_->Put(34, -1, record);
    auto* page = OpenPage<C>(*ctrl_, "ALARM CENTER", 21);
    ASSERT_NE(page, nullptr);
    k.check(page, modal_);
    std::vector<uint8_t> expected = record;
    if (std::string(k.why).starts_with("0.0.0.0")) std::memset(&expected[c::kHostIp], 0, 16);
    // Apart from that address field, the save must return the record exactly as it was put in.
    EXPECT_EQ(Differences(expected, Stored(34)), std::vector<size_t>{});
    TearDown();
  }
}

TEST_F(AbnormityPageTest, AlarmCentreFailuresAreReportedAndAnUnreadRecordIsNotSent) {
  Start(Profile(5), {{"CfgFunction/FUNC_Save_Notice", "1"}});
  auto* page = OpenPage<C>(*ctrl_, "ALARM CENTER", 21);
  ASSERT_NE(page, nullptr);
  const std::vector<uint8_t> before = Stored(34);
  device_->device().config().RefuseWrites(34, true);
  // Changes the record, so that the comparison after the refused save has something to detect.
  Click(page, C::kEnable);
  modal_.ClearCalls();
  page->OnSave();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Operation failed!");
  EXPECT_EQ(Stored(34), before);
  device_->device().config().RefuseWrites(34, false);

  // The read is refused while the page is already open, so values from the first read are still at
  // hand and must not be sent.
  device_->device().config().RefuseReads(34, true);
  modal_.ClearCalls();
  page->OnRefresh();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Operation failed!");
  EXPECT_FALSE(page->GetDlgItem(C::kSave)->isEnabled());
  EXPECT_TRUE(page->GetDlgItem(C::kRefresh)->isEnabled());
  device_->device().ClearTrace();
  // As on the other page, the direct call goes past the disabled button.
  page->OnSave();
  EXPECT_EQ(Count("set config 34"), 0u);
}

}  // namespace
}  // namespace abnormity_page_test
}  // namespace tavix::paramdesk::test
