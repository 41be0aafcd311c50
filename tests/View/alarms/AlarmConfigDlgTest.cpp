// The alarm configuration dialog: the whole configuration set up through its pages and
// saved, Apply/OK/Cancel/close, export and import, failed saves, rights, and its pages
// on screen.
#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <cerrno>
#include <cstdlib>

#include "platform/AtomicFile.h"

#include "core/alarms/AlarmConfigTexts.h"
#include "View/alarms/CAlarmEnablePage.h"
#include "View/alarms/CAlarmGlobalPage.h"
#include "View/alarms/CAlarmLinkPage.h"
#include "View/alarms/CAlarmOutputDlg.h"
#include "tests/BuildPaths.h"
#include "tests/View/alarms/AlarmConfigFixture.h"
#include "ui/kit/ReportListView.h"

namespace tavix::test {
namespace {

using D = CAlarmConfigDlg;

// Drives the dialog through its real controls and then compares the page copies, the running
// stores in the core double and the files in the temporary folder. Edits stay in the page copies
// until OK or Apply.
class AlarmConfigDlgTest : public AlarmConfigFixture {
 protected:
  // Motion armed on 1001 channel 2; a policy of that source showing camera 1003/0 in
  // window "1" at preset 3 for 10 s; an output rule "Gate é"; the motion sound on.
  void ScriptWholeSetup(CAlarmConfigDlg& d) {
    d.ShowPage(D::kEnable);
    CAlarmEnablePage& enable = d.EnablePage();
    enable.SelectDeviceRow(0);  // "Gate"
    Click(&enable, CAlarmEnablePage::kMotionType);
    Click(&enable.Grid(), CAlarmEnableSubPage::kMotionBase + 2);

    // The arguments are tab, device, channel and an input flag. Channel 2 of device 1001 gives the
    // source key 1001 * 10000 + 2 = 10010002, under which the saved policy is looked up later.
    d.SelectLinkSource(2, 1001, 2, 0);
    CAlarmLinkPage& link = d.LinkPage();
    auto* cameras = link.Item<QComboBox>(CAlarmLinkPage::kCamera);
    // Cameras are found by their key, 1003 * 10000 + 0, so the choice does not depend on the order
    // of the list.
    cameras->setCurrentIndex(cameras->findData(10030000));
    link.SetCurSel(CAlarmLinkPage::kWindow, 0);
    link.SetItemText(CAlarmLinkPage::kPreset, "3");
    link.SetItemText(CAlarmLinkPage::kStay, "10");
    Click(&link, CAlarmLinkPage::kAdd);

    d.ShowPage(D::kOutput);
    CAlarmOutputDlg& output = d.OutputPage();
    output.ToggleCheck(0, 2);  // Gate, channel 2
    // The accented letter takes a non-ASCII character through the control, the store and the XML
    // file.
    output.SetItemText(CAlarmOutputDlg::kPlusInfo, "Gate é");
    Click(&output, CAlarmOutputDlg::kAdd);

    d.ShowPage(D::kGlobal);
    Click(&d.GlobalPage(), 1232);  // motion: Enable Sound
  }
  // The folder refuses new files: by its mode, and (for a test run as root, whom modes do
  // not stop) by failing every write as such a folder fails it.
  void ReadOnlyFolder(bool on) {
    // Each call with true needs one with false before the test ends: the fixture's destructor
    // restores the folder's mode but does not remove the write hook.
    fs::permissions(Folder(), on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all,
                    fs::perm_options::replace);
    platform::SetAtomicWriteHookForTesting(on ? platform::AtomicWriteHook([](platform::AtomicWriteStep, int,
                                                                              const std::string&) { return EACCES; })
                                              : platform::AtomicWriteHook());
  }
  // A missing reference file reads as empty text, so the comparison with a written file fails
  // instead of passing unnoticed.
  static std::string Golden(const std::string& name) {
    return ReadText((fs::path(TAVIX_SOURCE_DIR) / "tests/View/alarms/data" / name).string());
  }
};

TEST_F(AlarmConfigDlgTest, ScriptedSetupSavesTheFourFilesOnOk) {
  CAlarmConfigDlg& d = Open();
  ScriptWholeSetup(d);
  EXPECT_EQ(core.saves, 0);  // nothing before OK
  EXPECT_FALSE(fs::exists(core.File("AlarmLink.xml")));
  Click(&d, D::kOk);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(core.saves, 1);
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_EQ(host.notices[0], Tr("Prompt:") + "|" + Tr(Config().AlarmConfig.Title.Text) + " " + Tr("Save succeed!"));
  ASSERT_EQ(core.logs.size(), 1u);
  // The core double's save writes only the first three of these files; the output rules reach the
  // fourth by their own store.
  for (const char* name : {"AlarmGlobal.xml", "AlarmEnable.xml", "AlarmLink.xml", "AlarmInfoOutPutConfig.xml"}) {
    const std::string path = core.File(name);
    // The shell runs xmllint, so the tool must be installed: a missing command gives a nonzero
    // status and fails the test as bad XML would.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << name;
    EXPECT_EQ(ReadText(path), Golden(name)) << name;
  }
  // The running stores hold what was set up.
  const AlarmLinkTypeConfig* motion = core.link.FindDevice("10010002")->GetTypeConfig(3);
  ASSERT_NE(motion, nullptr);
  ASSERT_EQ(motion->Policies().size(), 1u);
  EXPECT_EQ(motion->Policies()[0], (AlarmLinkEntry{"10030000", 3, 0, 10, 0}));
  // Switching the sound on without choosing a file takes the core's default path, which the double
  // fixes so that the saved text is the same on every machine.
  EXPECT_EQ(core.global.GetTypeSetting(3)->file, "/opt/tavix/AlarmSound.wav");
  EXPECT_EQ(core.enable.FindDevice("1001")->Channel(2).motion, 1);
}

// Apply, OK, Cancel and the skin's close button: what each saves, shows and keeps.
TEST_F(AlarmConfigDlgTest, ApplyOkCancelAndCloseTable) {
  struct Case {
    int button;
    int saves;
    bool visible;
    size_t notices;
    bool editKept;  // the page's unsaved edit is still shown afterwards
  };
  // Cancel and the close button both save nothing, but differ in the page: Cancel reloads it and
  // drops the edit, while close only hides the dialog and leaves the edit in place until the next
  // reload.
  const std::vector<Case> cases = {
      {D::kApply, 1, true, 1, true},
      {D::kOk, 1, false, 1, true},
      {D::kCancel, 0, false, 0, false},
      {D::kClose, 0, false, 0, true},
  };
  for (const Case& c : cases) {
    // Core and dialog are shared by all rows, so the value an earlier row saved is cleared before
    // Open copies it into the page. Otherwise the click below would switch the option off instead
    // of on.
    core.global.GetTypeSetting(3)->view = 0;
    core.saves = 0;
    host.notices.clear();
    CAlarmConfigDlg& d = Open();
    Click(&d.GlobalPage(), 1233);  // motion: Add to alarm record
    Click(&d, c.button);
    EXPECT_EQ(core.saves, c.saves) << c.button;
    EXPECT_EQ(d.isVisible(), c.visible) << c.button;
    EXPECT_EQ(host.notices.size(), c.notices) << c.button;
    EXPECT_EQ(d.GlobalPage().Store().GetTypeSetting(3)->view == 1, c.editKept) << c.button;
    // The saves column doubles as the expected value: one save carries the 1 into the running
    // store, no save leaves the 0 set above.
    EXPECT_EQ(core.global.GetTypeSetting(3)->view, c.saves) << c.button;
    d.hide();
  }
}

TEST_F(AlarmConfigDlgTest, CancelReloadsTheOutputPageToo) {
  CAlarmConfigDlg& d = Open();
  // Row 1 is Yard, and -1 toggles the whole device rather than one channel, which is why a single
  // Add yields two rules.
  d.OutputPage().ToggleCheck(1, -1);  // Yard, both channels
  Click(&d.OutputPage(), CAlarmOutputDlg::kAdd);
  ASSERT_EQ(d.OutputPage().Copy().RuleCount(), 2u);
  Click(&d, D::kCancel);
  EXPECT_EQ(d.OutputPage().Copy().RuleCount(), 0u);
  EXPECT_EQ(d.OutputPage().List()->GetItemCount(), 0);
}

TEST_F(AlarmConfigDlgTest, ExportImportRoundTripsEveryPageByteForByte) {
  CAlarmConfigDlg& d = Open();
  ScriptWholeSetup(d);
  for (int page : {D::kGlobal, D::kEnable, D::kLink, D::kOutput}) {
    d.ShowPage(page);
    const std::string first = (Folder() / ("export" + std::to_string(page) + ".xml")).string();
    const std::string second = (Folder() / ("again" + std::to_string(page) + ".xml")).string();
    // Answers are queued before the call that uses them, since the dialogs run inside it: each
    // successful export or import takes one file name and one message box answer.
    Script().QueueFile(first);
    Script().QueueMessageBoxAnswer(platform::IDOK);
    d.ExportPage();
    ASSERT_TRUE(fs::exists(first)) << page;
    Script().QueueFile(first);
    Script().QueueMessageBoxAnswer(platform::IDOK);
    d.ImportPage();
    Script().QueueFile(second);
    Script().QueueMessageBoxAnswer(platform::IDOK);
    d.ExportPage();
    // The second export is written from the imported data, so equal bytes show that the import
    // lost or reordered nothing.
    EXPECT_EQ(ReadText(first), ReadText(second)) << page;
  }
  EXPECT_EQ(core.saves, 0);  // nothing reached the running system
  // A leftover answer would mean that a dialog expected above never appeared.
  EXPECT_EQ(Script().Pending(), 0u);
}

TEST_F(AlarmConfigDlgTest, MalformedImportChangesNothing) {
  CAlarmConfigDlg& d = Open();
  ScriptWholeSetup(d);
  const std::string bad = (Folder() / "bad.xml").string();
  {
    // The inner block closes the stream, so the text is on disk before the first import reads it.
    std::ofstream out(bad);
    out << "<AlarmLink><Device key=\"10030001\"><Type";  // cut short
  }
  for (int page : {D::kGlobal, D::kEnable, D::kLink, D::kOutput}) {
    d.ShowPage(page);
    const std::string before = (Folder() / ("before" + std::to_string(page) + ".xml")).string();
    const std::string after = (Folder() / ("after" + std::to_string(page) + ".xml")).string();
    Script().QueueFile(before);
    Script().QueueMessageBoxAnswer(platform::IDOK);
    d.ExportPage();
    // Forgets the box calls of the export, so that the last box checked below can only come from
    // the import.
    Script().ClearCalls();
    Script().QueueFile(bad);
    // Two answers are queued, one more than a successful import uses in the round trip, because
    // the failure is reported in a box of its own.
    Script().QueueMessageBoxAnswer(platform::IDOK);
    Script().QueueMessageBoxAnswer(platform::IDOK);
    d.ImportPage();
    EXPECT_EQ(LastBox(), Tr(alarmtexts::kImportFailed)) << page;
    Script().QueueFile(after);
    Script().QueueMessageBoxAnswer(platform::IDOK);
    d.ExportPage();
    EXPECT_EQ(ReadText(before), ReadText(after)) << page;
  }
  EXPECT_EQ(d.LinkPage().Rows().size(), 1u);
}

TEST_F(AlarmConfigDlgTest, ReadOnlyFolderReportsTheFailureAndKeepsOkOpen) {
  CAlarmConfigDlg& d = Open();
  ScriptWholeSetup(d);
  ReadOnlyFolder(true);
  Script().QueueMessageBoxAnswer(platform::IDOK);
  Click(&d, D::kOk);
  // The folder is made writable again before the checks, so no failing check can leave the write
  // hook in place.
  ReadOnlyFolder(false);
  EXPECT_EQ(LastBox(), Tr(alarmtexts::kSaveFailed));
  EXPECT_TRUE(d.isVisible());
  EXPECT_TRUE(host.notices.empty());
  // The double writes its log entry only after all its files are saved, so a failed save leaves
  // the log empty.
  EXPECT_TRUE(core.logs.empty());
  // An export into the folder fails the same way.
  ReadOnlyFolder(true);
  Script().QueueFile((Folder() / "out.xml").string());
  Script().QueueMessageBoxAnswer(platform::IDOK);
  Script().QueueMessageBoxAnswer(platform::IDOK);
  d.ExportPage();
  ReadOnlyFolder(false);
  EXPECT_EQ(LastBox(), Tr(alarmtexts::kExportFailed));
}

TEST_F(AlarmConfigDlgTest, SavingNeedsTheAlarmConfigurationRight) {
  CAlarmConfigDlg& d = Open();
  // The operator changes while the dialog is already open, so the right must be looked up at the
  // moment of saving. The refusal comes before the core is called, hence no counted save.
  LoginAs("viewer");
  Script().QueueMessageBoxAnswer(platform::IDOK);
  Click(&d, D::kApply);
  EXPECT_EQ(LastBox(), Tr(alarmtexts::kNoRight));
  EXPECT_EQ(core.saves, 0);
  EXPECT_TRUE(host.notices.empty());
}

TEST_F(AlarmConfigDlgTest, TabsFollowTheOutputSwitchAndLinkSourceFallsBackToTabZero) {
  // Set before Open, which builds the dialog in this test; the switch removes the output tab and
  // leaves three.
  Config().Tavix_ShowAlarmInfoOutputDlg = 0;
  CAlarmConfigDlg& d = Open();
  EXPECT_EQ(d.Item<QTabBar>(D::kTabs)->count(), 3);
  // With three tabs, index 3 lies just past the end and -1 before the start. Both fall back to the
  // global page, yet the link page still takes the requested source.
  for (int tab : {3, -1}) {
    d.SelectLinkSource(tab, 1001, 1, 0);
    EXPECT_EQ(d.CurrentPage(), D::kGlobal) << tab;
    EXPECT_EQ(d.LinkPage().CurrentAlarmKey(), 10010001) << tab;
  }
  d.SelectLinkSource(2, 1001, 1, 1);  // alarm input 1
  EXPECT_EQ(d.CurrentPage(), D::kLink);
  // Input keys lie 1000 above channel keys of the same device: 1001 * 10000 + 1000 + 1 = 10011001,
  // against 10010001 for channel 1.
  EXPECT_EQ(d.LinkPage().CurrentAlarmKey(), 10011001);
  EXPECT_EQ(d.LinkPage().CurrentType(), 2);
}

TEST_F(AlarmConfigDlgTest, AlarmDefendSwitchIsShownAndSaved) {
  core.handling = 1;
  CAlarmConfigDlg& d = Open();
  EXPECT_EQ(d.IsDlgButtonChecked(D::kAlarmDefend), 1);
  Click(&d, D::kAlarmDefend);
  EXPECT_EQ(core.handling, 1);  // read only at the save
  Click(&d, D::kApply);
  EXPECT_EQ(core.handling, 0);
}

TEST_F(AlarmConfigDlgTest, EveryPageOnScreen) {
  core.AddAlarmDevice(1005, "Warehouse with a long name", 20, 8);
  CAlarmConfigDlg& d = Open();
  ScriptWholeSetup(d);
  d.EnablePage().SelectDeviceRow(0);
  // Listed in page order, because the page number serves as the index into this array.
  const std::array<const char*, 4> names = {"alarmconfig_global", "alarmconfig_enable", "alarmconfig_link",
                                            "alarmconfig_output"};
  for (int page = D::kGlobal; page <= D::kOutput; ++page) {
    d.ShowPage(page);
    SaveShot(d, names[static_cast<size_t>(page)]);
  }
}

}  // namespace
}  // namespace tavix::test
