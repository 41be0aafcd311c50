// The global alarm settings page: the sound files, the exclusive alarm-video switch, and
// the decoder display choice against a fake output rule.
#include <QComboBox>

#include "core/alarms/AlarmConfigTexts.h"
#include "View/alarms/CAlarmGlobalPage.h"
#include "tests/View/alarms/AlarmConfigFixture.h"

namespace tavix::test {
namespace {

using P = CAlarmGlobalPage;

// Drives the global alarm page inside the opened alarm dialog, mostly by raw control numbers, and
// compares what the controls show with the page's own store and with a fake output rule. Starting
// values such as core.exclusive and outputRules.rule are set before Page(), because the page takes
// them over while the dialog opens. Sound edits are then read back from page.Store(), while a
// changed output rule reaches outputRules only through Apply on the dialog.
class AlarmGlobalPageTest : public AlarmConfigFixture {
 protected:
  P& Page() { return Open().GlobalPage(); }
  static std::vector<std::string> Texts(const QComboBox* combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
    return out;
  }
};

// Unchecking empties the stored path but leaves the shown text in 1242, so store and editor differ
// on purpose after the second click.
TEST_F(AlarmGlobalPageTest, SoundFileDefaultsAndSurvivesUnchecking) {
  P& page = Page();
  Click(&page, 1232);
  EXPECT_EQ(page.Store().GetTypeSetting(3)->file, "/opt/tavix/AlarmSound.wav");
  EXPECT_EQ(page.GetItemText(1242), "/opt/tavix/AlarmSound.wav");
  EXPECT_TRUE(page.GetDlgItem(1247)->isEnabled());
  Click(&page, 1232);
  EXPECT_EQ(page.Store().GetTypeSetting(3)->file, "");
  EXPECT_EQ(page.GetItemText(1242), "/opt/tavix/AlarmSound.wav");
  EXPECT_FALSE(page.GetDlgItem(1247)->isEnabled());
  Click(&page, 1232);
  EXPECT_EQ(page.Store().GetTypeSetting(3)->file, "/opt/tavix/AlarmSound.wav");
}

TEST_F(AlarmGlobalPageTest, BrowsedPathsOverTheLimitAreRefused) {
  P& page = Page();
  Click(&page, 1234);  // video lost: sound on
  // 8 + 250 + 4 = 262 characters, past the limit; the refusal has to leave the default path in the
  // store.
  Script().QueueFile("/sounds/" + std::string(250, 'w') + ".wav");
  Script().QueueMessageBoxAnswer(platform::IDOK);
  Click(&page, 1248);
  EXPECT_EQ(LastBox(), Tr(alarmtexts::kSoundPathTooLong));
  EXPECT_EQ(page.Store().GetTypeSetting(1)->file, "/opt/tavix/AlarmSound.wav");
  Script().QueueFile("/sounds/door.wav");
  Click(&page, 1248);
  EXPECT_EQ(page.Store().GetTypeSetting(1)->file, "/sounds/door.wav");
  EXPECT_EQ(page.GetItemText(1243), "/sounds/door.wav");
  Script().QueueFile("");  // cancelled
  Click(&page, 1248);
  EXPECT_EQ(page.Store().GetTypeSetting(1)->file, "/sounds/door.wav");
}

TEST_F(AlarmGlobalPageTest, ExclusiveSwitchDecidesWhatIsEnabled) {
  // Both passes share one fixture, so Open() has to pick up the changed core value for the
  // controls to flip.
  for (int exclusive : {0, 1}) {
    core.exclusive = exclusive;
    P& page = Page();
    for (int id : {1961, 1962, 1963, 1964, P::kOutputVideo}) {
      EXPECT_EQ(page.GetDlgItem(id)->isEnabled(), exclusive != 0) << id;
    }
    EXPECT_EQ(page.GetDlgItem(P::kChangeWndNum)->isEnabled(), exclusive == 0);
  }
}

TEST_F(AlarmGlobalPageTest, OutputTargetsAndTheRuleSaved) {
  // {2, 700, 1} comes up as device row 2, "Server", and monitor row 1, "Right".
  outputRules.rule = {2, 700, 1};
  P& page = Page();
  auto* devices = page.Item<QComboBox>(P::kDevices);
  auto* monitors = page.Item<QComboBox>(P::kMonitors);
  EXPECT_EQ(Texts(devices), (std::vector<std::string>{"Decoder A", "Decoder B", "Server"}));
  EXPECT_EQ(devices->currentIndex(), 2);
  EXPECT_EQ(Texts(monitors), (std::vector<std::string>{"Left", "Right"}));
  EXPECT_EQ(monitors->currentIndex(), 1);
  EXPECT_EQ(page.IsDlgButtonChecked(P::kOutputVideo), 1);
  EXPECT_TRUE(devices->isEnabled());

  devices->setCurrentIndex(0);
  // The index is changed from code, so the monitor list is refilled explicitly; row 3 has to exist
  // before it is chosen.
  page.FillMonitorList();
  EXPECT_EQ(Texts(monitors), (std::vector<std::string>{"Wall 1", Tr("Display") + "2", "Wall 3", "Wall 4"}));
  monitors->setCurrentIndex(3);
  EXPECT_EQ(outputRules.changes, 0);  // nothing before the save
  Click(&Dialog(), CAlarmConfigDlg::kApply);
  // Choosing "Decoder A" turns the first number from 2 to 1, and the third is the chosen monitor
  // row.
  EXPECT_EQ(outputRules.rule, (AlarmVideoOutputRule{1, 501, 3}));
  Click(&Dialog(), CAlarmConfigDlg::kApply);
  EXPECT_EQ(outputRules.changes, 1);  // unchanged: not set again

  Click(&page, P::kOutputVideo);  // off
  Click(&Dialog(), CAlarmConfigDlg::kApply);
  EXPECT_EQ(outputRules.rule, (AlarmVideoOutputRule{-1, 0, 0}));
}

TEST_F(AlarmGlobalPageTest, RuleOfAVanishedDecoderShowsNoneAndSavesItsMark) {
  outputRules.rule = {1, 999, 0};
  P& page = Page();
  EXPECT_EQ(page.Item<QComboBox>(P::kDevices)->currentIndex(), -1);
  EXPECT_EQ(page.Item<QComboBox>(P::kMonitors)->count(), 0);
  // Applying without touching the lists keeps the leading 1 but turns the unmatched 999 and its
  // monitor into -1.
  Click(&Dialog(), CAlarmConfigDlg::kApply);
  EXPECT_EQ(outputRules.rule, (AlarmVideoOutputRule{1, -1, -1}));
  SaveShot(page, "alarmconfig_global_page");
}

}  // namespace
}  // namespace tavix::test
