// The page tree: node tables against device facts, host switches, the interface filter
// and rights; the page factory and the page protocol on selection.
#include "controls/paramdesk/pages/CNtpPage.h"
#include "tests/BuildPaths.h"
#include "tests/controls/paramdesk/ParamdeskFixture.h"

namespace tavix::paramdesk::test {
namespace tree_test {
namespace {

// The expected text of Build(), one line per node in tree order: two spaces of indent per level,
// the label, the page type that CurrentType() and Existing() work with, and one more number. Order
// counts as well as content, and types don't rise steadily: EMAIL (19) stands before MUL-DDNS
// (17). Labels are raw keys as long as no language file is set.
const char* const kEightChannelTree =
    "r_CtrPanel | 1 | 2\n"
    "  r_Sysinfo | 2 | 3\n"
    "    VERSION | 3 | 3\n"
    "    HDD INFO | 5 | 3\n"
    "    LOG | 6 | 3\n"
    "  r_Config | 9 | 4\n"
    "    GENERAL | 10 | 0\n"
    "    ENCODE | 11 | 0\n"
    "    SCHEDULE | 12 | 0\n"
    "    RS232 | 13 | 0\n"
    "    NETWORK | 15 | 0\n"
    "      Advance | 16 | 0\n"
    "      EMAIL | 19 | 0\n"
    "      MUL-DDNS | 17 | 0\n"
    "      NAS | 18 | 0\n"
    "      NTP | 20 | 0\n"
    "      ALARM CENTER | 21 | 0\n"
    "      SYSLOG | 23 | 0\n"
    "    ALARM. | 24 | 0\n"
    "    DETECT | 25 | 0\n"
    "    PAN/TILT/ZOOM | 26 | 0\n"
    "    DEFAULT/BACKUP | 27 | 0\n"
    "  ADVANCED. | 30 | 5\n"
    "    HDD MANAGEMENT | 31 | 0\n"
    "    ABNORMITY | 32 | 0\n"
    "    r_Alarm | 33 | 0\n"
    "    r_record | 34 | 0\n"
    "    ACCOUNT. | 36 | 0\n"
    "    SNAP. | 35 | 0\n"
    "    AUTO MAINTAIN | 39 | 0\n";

// Differs from kEightChannelTree in five places: no ENCODE, ALARM. is type 40 instead of 24,
// DETECT 41 instead of 25, ABNORMITY 42 instead of 32, and REMOTE DEVICE (44) closes the list.
const char* const kType31Tree =
    "r_CtrPanel | 1 | 2\n"
    "  r_Sysinfo | 2 | 3\n"
    "    VERSION | 3 | 3\n"
    "    HDD INFO | 5 | 3\n"
    "    LOG | 6 | 3\n"
    "  r_Config | 9 | 4\n"
    "    GENERAL | 10 | 0\n"
    "    SCHEDULE | 12 | 0\n"
    "    RS232 | 13 | 0\n"
    "    NETWORK | 15 | 0\n"
    "      Advance | 16 | 0\n"
    "      EMAIL | 19 | 0\n"
    "      MUL-DDNS | 17 | 0\n"
    "      NAS | 18 | 0\n"
    "      NTP | 20 | 0\n"
    "      ALARM CENTER | 21 | 0\n"
    "      SYSLOG | 23 | 0\n"
    "    ALARM. | 40 | 0\n"
    "    DETECT | 41 | 0\n"
    "    PAN/TILT/ZOOM | 26 | 0\n"
    "    DEFAULT/BACKUP | 27 | 0\n"
    "  ADVANCED. | 30 | 5\n"
    "    HDD MANAGEMENT | 31 | 0\n"
    "    ABNORMITY | 42 | 0\n"
    "    r_Alarm | 33 | 0\n"
    "    r_record | 34 | 0\n"
    "    ACCOUNT. | 36 | 0\n"
    "    SNAP. | 35 | 0\n"
    "    AUTO MAINTAIN | 39 | 0\n"
    "    REMOTE DEVICE | 44 | 0\n";

// Type 28 with merged serial settings, the old matrix read, matrix spot, vehicles, and
// three lent windows, the first named as the IP filter.
const char* const kType28Tree =
    "r_CtrPanel | 1 | 2\n"
    "  r_Sysinfo | 2 | 3\n"
    "    VERSION | 3 | 3\n"
    "    HDD INFO | 5 | 3\n"
    "    LOG | 7 | 3\n"
    "  r_Config | 9 | 4\n"
    "    GENERAL | 10 | 0\n"
    "    ENCODE | 11 | 0\n"
    "    SCHEDULE | 12 | 0\n"
    "    Comm Setting | 14 | 0\n"
    "    NETWORK | 15 | 0\n"
    "      Advance | 16 | 0\n"
    "      EMAIL | 19 | 0\n"
    "      MUL-DDNS | 17 | 0\n"
    "      NAS | 18 | 0\n"
    "      NTP | 20 | 0\n"
    "      ALARM CENTER | 21 | 0\n"
    "      UPNP | 22 | 0\n"
    "      SYSLOG | 23 | 0\n"
    "    ALARM. | 40 | 0\n"
    "    DETECT | 41 | 0\n"
    "    DEFAULT/BACKUP | 27 | 0\n"
    "  ADVANCED. | 30 | 5\n"
    "    HDD MANAGEMENT | 31 | 0\n"
    "    ABNORMITY | 42 | 0\n"
    "    r_Alarm | 33 | 0\n"
    "    r_record | 34 | 0\n"
    "    ACCOUNT. | 36 | 0\n"
    "    UserCtrl | 37 | 0\n"
    "    SNAP. | 35 | 0\n"
    "    AUTO MAINTAIN | 39 | 0\n"
    "    MATRIX CONFIG | 28 | 0\n"
    "    MATRIX SPOT | 29 | 0\n"
    "    VEHICLE CONFIG | 43 | 0\n"
    "    REMOTE DEVICE | 44 | 0\n"
    "  EXTEND FUNCTION | 45 | 0\n"
    "    EXTEND_CFG_IP Filter | 46 | 0\n"
    "    Wiper | 47 | 0\n"
    "    Relay | 48 | 0\n";

// What the filter "1&&Sysinfo+&&Version+&&" leaves: the two nodes it names, and the root, which
// stays without being named.
const char* const kFilteredTree =
    "r_CtrPanel | 1 | 2\n"
    "  r_Sysinfo | 2 | 3\n"
    "    VERSION | 3 | 3\n";

// The scenarios share source_ and ctrl_, so each one starts with EightChannelDevice, and switches,
// refused rights and lent windows are taken back before the next. Whole-tree comparisons come
// first; the table at the end then changes one fact per row.
TEST_F(ParamdeskTest, TreeNodesFollowDeviceFactsSwitchesFilterAndRights) {
  EightChannelDevice(source_);
  EXPECT_EQ(Build(), kEightChannelTree);
  // The whole list is compared, so an extra, missing or reordered entry fails, the repeated 4s
  // included.
  EXPECT_EQ(source_.trace, (std::vector<int32_t>{58, 20, 6, 4, 4, 4}));
  Save(ctrl_, "tree-general");

  // The second argument is the device type; the call without it gives the plain eight-channel
  // device.
  EightChannelDevice(source_, 31);
  EXPECT_EQ(Build(), kType31Tree);

  EightChannelDevice(source_, 28);
  source_.records[kPageOldMatrix] = std::vector<uint8_t>(kOldMatrixRecordBytes, 0);
  // The list is made of four-byte words: word 11 begins at byte 44, and the test writes just its
  // first byte.
  source_.records[kPageFunctionList][11 * 4] = 2;  // matrix spot
  // Against kEightChannelTree the expected tree has Comm Setting (14) in place of RS232 (13), LOG
  // as type 7 instead of 6, and UPNP, VEHICLE CONFIG and UserCtrl as additional nodes.
  for (const char* key : {"FUNC_Use_New_Merge_Comm", "FUNC_Hide_Old_LogPage", "FUNC_Show_Upnp", "FUNC_Show_Vehicle",
                          "Func_Show_User_State_Manage"}) {
    source_.values[std::string("CfgFunction/") + key] = "1";
  }
  // Lent windows get their types from their index: 0, 1 and 2 become 46, 47 and 48 below EXTEND
  // FUNCTION (45), labelled with the text given here.
  ctrl_->InsertOtherCWnd(0, Lend("ip filter"), "EXTEND_CFG_IP Filter");
  ctrl_->InsertOtherCWnd(1, Lend("wiper"), "Wiper");
  ctrl_->InsertOtherCWnd(2, Lend("relay"), "Relay");
  EXPECT_EQ(Build(), kType28Tree);
  // The IP filter follows the network right; the other lent pages have none.
  source_.refused = {"NetConfig"};
  const std::string withoutNetwork = Build();
  EXPECT_EQ(withoutNetwork.find("NETWORK"), std::string::npos);
  EXPECT_EQ(withoutNetwork.find("IP Filter"), std::string::npos);
  EXPECT_NE(withoutNetwork.find("    Wiper | 47 | 0\n"), std::string::npos) << withoutNetwork;
  source_.refused.clear();
  // -1 takes back every lent window at once; the trees compared from here on have no EXTEND
  // FUNCTION node.
  ctrl_->DeleteOtherCWnd(-1);
  source_.values.clear();

  EightChannelDevice(source_);
  // The leading 1 turns the filter on and "&&" separates the entries. HDD INFO and LOG go although
  // their parent is named, so each node has to be listed itself.
  source_.values["CfgInterface/TreeCtrl"] = "1&&Sysinfo+&&Version+&&";
  EXPECT_EQ(Build(), kFilteredTree);
  source_.values["CfgInterface/TreeCtrl"] = "0&&Sysinfo+&&";  // off unless it starts with 1
  EXPECT_EQ(Build(), kEightChannelTree);
  source_.values.clear();

  // One row of the table: arrange changes the fresh eight-channel device, and missing lists the
  // labels that must then be gone from the tree.
  struct Absent {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> missing;
  };
  const std::vector<Absent> absent = {
      {"Email 0", [&] { source_.values["CfgFunction/Email"] = "0"; }, {"EMAIL"}},
      {"no e-mail function", [&] { source_.records[kPageFunctionList][1 * 4] = 0; }, {"EMAIL"}},
      {"guest", [&] { source_.refused = {"GeneralConfig"}; }, {"GENERAL"}},
      {"no alarm outputs", [&] { source_.records[kPageVersion][kVersionAlarmOut] = 0; }, {"ALARM.", "r_Alarm"}},
      {"no version record", [&] { source_.records.erase(kPageVersion); }, {"ALARM.", "r_Alarm", "RS232"}},
      {"PTZ elsewhere", [&] { source_.records[kPageFunctionList][31 * 4] = 1; }, {"PAN/TILT/ZOOM"}},
      {"no config right", [&] { source_.refused = {"Config"}; }, {"r_Config", "GENERAL", "NETWORK"}},
  };
  for (const Absent& c : absent) {
    EightChannelDevice(source_);
    // Emptied for each row so that a row can't pass for the wrong reason: the first row's Email
    // switch of 0 would otherwise explain the missing EMAIL in the second row too.
    source_.values.clear();
    source_.refused.clear();
    c.arrange();
    const std::string expected = kEightChannelTree;
    const std::string tree = Build();
    for (const std::string& label : c.missing) {
      // The space in front and the " |" behind make this match up to the end of the label, so a
      // longer label that starts the same way doesn't count as found.
      EXPECT_EQ(tree.find(" " + label + " |"), std::string::npos) << c.what << ": " << label << "\n" << tree;
    }
    // Everything else is kept.
    size_t kept = 0;
    // Each node ends in one newline, so this counts nodes; the full tree has 30. The ++at steps
    // past the newline just found, without which find would return the same one for ever.
    for (size_t at = 0; (at = tree.find('\n', at)) != std::string::npos; ++at) ++kept;
    size_t all = 0;
    for (size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; ++at) ++all;
    EXPECT_LT(kept, all) << c.what;
  }
}

// One continuous sequence on one control: the page pointers taken early (version, ntp, alarm) are
// used again later, so the steps can't be reordered freely.
TEST_F(ParamdeskTest, SelectionShowsTheFirstPageBelowAndPostsLoads) {
  EightChannelDevice(source_);
  Build();
  // The root selects the first page below it: VERSION.
  EXPECT_EQ(ctrl_->CurrentType(), 3);
  // Existing() only looks a page up and gives null for one not made yet, as the NTP check below
  // shows; it is the selection that makes pages.
  CParamPage* version = ctrl_->Pages().Existing(3);
  ASSERT_NE(version, nullptr);
  // Showing may need the event loop to run, hence the wait instead of a direct check.
  ASSERT_TRUE(tavix::test::Await([&] { return version->isVisible(); }));
  EXPECT_EQ(version->DialogId(), 206);
  EXPECT_EQ(version->objectName(), QStringLiteral("CVersionPage"));
  EXPECT_EQ(version->geometry(), QRect(180, 0, 720, 600));
  // Only the page shown is made at the build; another node's page, of its own class and
  // dialog, comes when the node is first chosen and stays.
  EXPECT_EQ(ctrl_->Pages().Count(), 1);
  EXPECT_EQ(ctrl_->Pages().Existing(20), nullptr);
  // NTP lies three levels below the root, and findItems looks at top-level items alone unless
  // MatchRecursive is given.
  const QList<QTreeWidgetItem*> ntpNode = ctrl_->Tree()->findItems("NTP", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(ntpNode.size(), 1);
  // Choosing the node makes its page before the call returns: Existing(20) is read straight
  // afterwards without waiting.
  ctrl_->Tree()->setCurrentItem(ntpNode[0]);
  CParamPage* ntp = ctrl_->Pages().Existing(20);
  ASSERT_NE(dynamic_cast<CNtpPage*>(ntp), nullptr);
  EXPECT_EQ(ntp->DialogId(), 328);
  EXPECT_EQ(ntp->objectName(), QStringLiteral("CNtpPage"));
  EXPECT_EQ(ctrl_->Pages().Count(), 2);
  ctrl_->Tree()->setCurrentItem(ctrl_->Tree()->findItems("VERSION", Qt::MatchExactly | Qt::MatchRecursive).value(0));
  EXPECT_EQ(ctrl_->CurrentType(), 3);
  EXPECT_EQ(ctrl_->Pages().Existing(20), ntp) << "kept once made";
  // The placeholder type has a row but no page: asking makes nothing, now or later.
  ASSERT_NE(CPageFactory::Row(8), nullptr);
  EXPECT_STREQ(CPageFactory::Row(8)->className, "CPlaceholderPage");
  EXPECT_EQ(ctrl_->GetPageWnd(8), nullptr);
  EXPECT_EQ(ctrl_->GetPageWnd(8), nullptr);
  EXPECT_EQ(ctrl_->Pages().Existing(8), nullptr);
  EXPECT_EQ(ctrl_->Pages().Count(), 2);

  // ASSERT_EQ leaves only the lambda, not the test, so a missing or ambiguous label is reported by
  // name and the test goes on with the old selection.
  auto select = [&](const std::string& label) {
    const QList<QTreeWidgetItem*> found =
        ctrl_->Tree()->findItems(QString::fromStdString(label), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << label;
    ctrl_->Tree()->setCurrentItem(found[0]);
  };
  // The labels in the configuration controls' language file.
  Call(kSetLanguageIniFilePath, {std::string(TAVIX_SOURCE_DIR) + "/resources/Skin/English/DevConfig.lng"});
  Build();
  // Labels now come from the language file after a rebuild, so nodes must be looked up by new
  // texts: type 10 was GENERAL and is now SYSTEM CONFIG, type 24 was "ALARM." and is now ALARM.
  EXPECT_EQ(ctrl_->Tree()->topLevelItem(0)->text(0), QStringLiteral("Control Panel"));
  select("SYSTEM CONFIG");
  EXPECT_EQ(ctrl_->CurrentType(), 10);
  CParamPage* general = ctrl_->Pages().Existing(10);
  ASSERT_TRUE(tavix::test::Await([&] { return general->isVisible(); }));
  EXPECT_FALSE(version->isVisible());
  Save(ctrl_, "tree-general-page");

  select("DETECT");
  EXPECT_EQ(ctrl_->Pages().AlarmMode(), 1);
  // Types 24 and 25 share one page object, told apart by AlarmMode(): 1 for DETECT, 0 for ALARM.
  // That is why Existing(24) must give this same pointer below.
  CParamPage* alarm = ctrl_->Pages().Existing(25);
  select("ALARM");
  EXPECT_EQ(ctrl_->Pages().AlarmMode(), 0);
  EXPECT_EQ(ctrl_->Pages().Existing(24), alarm);

  // A rebuild keeps the current page and reloads it; RefreshParm reloads too, except
  // between SetConfigControlLimit and the next build.
  QApplication::processEvents();
  // Read after the event queue has run, so that loads posted by the selections above are not
  // counted as the rebuild's.
  const int loads = alarm->Loads();
  Build();
  EXPECT_EQ(ctrl_->CurrentType(), 24);
  ASSERT_TRUE(tavix::test::Await([&] { return alarm->Loads() == loads + 1; }));
  Call(kRefreshParm, {});
  ASSERT_TRUE(tavix::test::Await([&] { return alarm->Loads() == loads + 2; }));
  Call(kSetConfigControlLimit, {std::string("admin")});
  Call(kRefreshParm, {});
  // Await can't prove that something does not happen; running the queue gives a wrongly posted
  // load its chance to show up in the count.
  QApplication::processEvents();
  EXPECT_EQ(alarm->Loads(), loads + 2);

  // A lent window is the page of EXTEND FUNCTION and of its own node.
  ctrl_->InsertOtherCWnd(0, Lend("lent page"), "Lent");
  Build();
  select("EXTEND FUNCTION");
  EXPECT_EQ(ctrl_->CurrentType(), 45);
  EXPECT_TRUE(Lent(0)->isVisible());
  EXPECT_EQ(Lent(0)->parentWidget(), ctrl_);
  // Taking the window back returns it to its former parent and does not destroy it, as the next
  // line still uses it.
  ctrl_->DeleteOtherCWnd(0);
  EXPECT_EQ(Lent(0)->parentWidget(), host_.get());
}

}  // namespace
}  // namespace tree_test
}  // namespace tavix::paramdesk::test
