#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/skin/SkinTestSupport.h"
#include "ui/skin/MainWindowSkinReader.h"
#include "ui/skin/SkinReaders.h"

namespace tavix {
namespace {

// One expected row: section, key (exactly as requested), rule letter and default.
// Rules: T text, P picture, F flag, L language-text default, C parsed colour, Z no key.
struct Row {
  std::string section;
  std::string key;
  char rule;
  std::string def;
};

char RuleLetter(SkinRule rule) {
  switch (rule) {
    case SkinRule::Text: return 'T';
    case SkinRule::Picture: return 'P';
    case SkinRule::Flag: return 'F';
    case SkinRule::Translated: return 'L';
    case SkinRule::Colour: return 'C';
    case SkinRule::Zero: return 'Z';
  }
  return '?';
}

void ExpectTable(const SkinKeyTable& table, const std::vector<Row>& expected) {
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const SkinKey& k = table[i];
    EXPECT_EQ(k.section, expected[i].section) << "row " << i;
    EXPECT_EQ(k.key, expected[i].key) << "row " << i;
    EXPECT_EQ(RuleLetter(k.rule), expected[i].rule) << "row " << i << " " << k.key;
    EXPECT_EQ(k.defaultValue, expected[i].def) << "row " << i << " " << k.key;
    EXPECT_TRUE(k.text || k.flag || k.colour) << "row " << i << " has no field";
  }
}

const std::vector<Row> kMainSettingsRows = {
    {"MainSettings", "BackImage_Up", 'P', ""},    {"MainSettings", "BackImage_Over", 'P', ""},
    {"MainSettings", "BackImage_Down", 'P', ""},  {"MainSettings", "BackImage_Disable", 'P', ""},
    {"MainSettings", "MainWindow_Size", 'T', ""}, {"MainSettings", "IsUseMask", 'F', "0"},
    {"MainSettings", "MaskColor ", 'T', ""},      {"MainSettings", "Ctl_BackColor", 'T', ""},
    {"MainSettings", "Ctl_TextColor", 'T', ""},   {"MainSettings", "Btn_TextColor", 'T', "179,179,179"},
};

std::vector<Row> Concat(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Row> TitleButtonRows(const std::string& stem) {
  return {{"MainButtons", stem + "_Position", 'T', ""},
          {"MainButtons", stem + "_IsVisible", 'F', "0"},
          {"MainButtons", stem + "_TipText", 'T', ""}};
}

std::vector<Row> TitleTextRows(const std::string& stem) {
  return {{"StaticText", stem + "_Position", 'T', ""},
          {"StaticText", stem + "_Isvisible", 'F', "0"},
          {"StaticText", stem + "_Text", 'T', ""},
          {"StaticText", stem + "_BackColor", 'T', ""},
          {"StaticText", stem + "_TextColor", 'T', ""}};
}

// The 21 keys of the two-button readers and the 24 of the three-button readers, in their
// reading order, for every reader of those two families.
TEST(SkinKeyTables, TitleBarReadersFollowTheirKeyLists) {
  struct Case {
    const char* reader;
    std::vector<const char*> slots;
    const char* titleStem;
  };
  const std::vector<Case> cases = {
      {"LoadSkinUserManage", {"Close", "Minimize"}, "UserManage"},
      {"LoadSkinTaskEdit", {"Close", "Minimize"}, "TaskEdit"},
      {"LoadSkinProjectEdit", {"Close", "Minimize"}, "ProjectEdit"},
      {"LoadSkinSysCfg", {"Close", "Minimize"}, "SysCfg"},
      {"LoadSkinDevMge", {"Close", "Minimize"}, "DevMge"},
      {"LoadSkinEmapMge", {"Close", "SizeSwitch", "Minimize"}, "EmapMGE"},
      {"LoadSkinEmap", {"Close", "SizeSwitch", "Minimize"}, "Emap"},
      {"LoadSkinAlarmPopup", {"Close", "SizeSwitch", "Minimize"}, "AlarmPopup"},
      {"LoadSkinRecPlan", {"Close", "SizeSwitch", "Minimize"}, "RecPlan"},
      {"LoadSkinDevHealth", {"Close", "SizeSwitch", "Minimize"}, "DevHealth"},
      {"LoadSkinTitleInfo", {"Close", "SizeSwitch"}, "TiltleInfo"},
      {"LoadSkinDialogFrame", {"Close", "Minimize", "SizeSwitch"}, "Dlg"},
      {"LoadSkinSchMge", {"Close", "SizeSwitch", "Minimize"}, "SchMge"},
      {"LoadSkinVornManage", {"Close", "Minimize"}, "VornManage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    const SkinTitleReader* row = FindSkinTitleReader(c.reader);
    ASSERT_NE(row, nullptr);
    std::vector<Row> expected = kMainSettingsRows;
    for (const char* stem : c.slots) expected = Concat(expected, TitleButtonRows(stem));
    expected = Concat(expected, TitleTextRows(c.titleStem));
    SkinTitleButtons record;
    ExpectTable(SkinTitleButtonsKeys(record, row->slot2, row->slot3, row->titleStem), expected);
    EXPECT_EQ(expected.size(), c.slots.size() == 2 ? 21u : 24u);
  }
}

TEST(SkinKeyTables, LoginReaderFollowsItsKeyTable) {
  const std::vector<Row> expected = {
      {"MainButtons", "Ok_Position", 'T', "0,0,0,0"},
      {"MainButtons", "Ok_IsVisible", 'F', "0"},
      {"MainButtons", "Ok_TipText", 'T', ""},
      {"MainButtons", "Ok_Text", 'T', ""},
      {"MainButtons", "Cancel_Position", 'T', "0,0,0,0"},
      {"MainButtons", "Cancel_IsVisible", 'F', "0"},
      {"MainButtons", "Cancel_TipText", 'T', ""},
      {"MainButtons", "Cancel_Text", 'T', ""},
      {"MainButtons", "SavePassword_Position", 'T', "0,0,0,0"},
      {"MainButtons", "SavePassword_IsVisible", 'F', "0"},
      {"MainButtons", "SavePassword_TipText", 'T', ""},
      {"StaticText", "UserName_Position", 'T', ""},
      {"StaticText", "UserName_Isvisible", 'F', "0"},
      {"StaticText", "UserName_Text", 'T', ""},
      {"StaticText", "UserName_BackColor", 'T', ""},
      {"StaticText", "UserName_TextColor", 'T', ""},
      {"StaticText", "Password_Position", 'T', ""},
      {"StaticText", "Password_Isvisible", 'F', "0"},
      {"StaticText", "Password_Text", 'T', ""},
      {"StaticText", "Password_BackColor", 'T', ""},
      {"StaticText", "Password_TextColor", 'T', ""},
      {"StaticText", "SavePassword_Position", 'T', ""},
      {"StaticText", "SavePassword_Isvisible", 'F', "0"},
      {"StaticText", "SavePassword_Text", 'T', ""},
      {"StaticText", "SavePassword_BackColor", 'T', ""},
      {"StaticText", "SavePassword_TextColor", 'T', ""},
      {"StaticText", "TxtUserName_Position", 'T', "0,0,0,0"},
      {"StaticText", "TxtPsw_Position", 'T', "0,0,0,0"},
      {"MainSettings", "BackImage_Up", 'P', ""},
      {"MainSettings", "BackImage_Over", 'P', ""},
      {"MainSettings", "BackImage_Down", 'P', ""},
      {"MainSettings", "BackImage_Disable", 'P', ""},
      {"MainSettings", "IsUseMask", 'F', "0"},
      {"", "SecondFlag", 'Z', "0"},
      {"MainSettings", "MainWindow_Size", 'T', ""},
      {"", "TitleMode", 'Z', "0"},
      {"MainSettings", "MaskColor ", 'T', ""},
      {"MainSettings", "Ctl_BackColor", 'T', ""},
      {"MainSettings", "Ctl_TextColor", 'T', ""},
      {"MainSettings", "Btn_TextColor", 'T', "179,179,179"},
  };
  SkinLoginRecord r;
  ExpectTable(SkinLoginKeys(r), expected);
}

TEST(SkinKeyTables, ProgressReaderFollowsItsKeyTable) {
  const std::vector<Row> expected = {
      {"MainSettings", "BackImage_Up", 'P', ""},       {"MainSettings", "BackImage_Over", 'P', ""},
      {"MainSettings", "BackImage_Down", 'P', ""},     {"MainSettings", "BackImage_Disable", 'P', ""},
      {"MainSettings", "MainWindow_Size", 'T', ""},    {"MainSettings", "IsUseMask", 'F', "0"},
      {"MainSettings", "MaskColor ", 'T', ""},         {"MainSettings", "Ctl_BackColor", 'T', ""},
      {"MainSettings", "Ctl_TextColor", 'T', ""},      {"StaticText", "Progress_Position", 'T', "0,0,0,0"},
      {"StaticText", "Progress_Isvisible", 'F', "0"},  {"StaticText", "Progress_Text", 'T', ""},
      {"StaticText", "Progress_BackColor", 'T', ""},   {"StaticText", "Progress_TextColor", 'T', ""},
      {"Progress", "ProgressPGS_Position", 'T', "0,0,0,0"}, {"Progress", "ProgressPGS_Isvisible", 'F', "0"},
      {"Progress", "ProgressPGS_BackColor", 'T', ""},  {"Progress", "ProgressPGS_TextColor", 'T', ""},
  };
  SkinProgressRecord r;
  ExpectTable(SkinProgressKeys(r), expected);
}

TEST(SkinKeyTables, ListViewColoursFollowTheirKeyTable) {
  const std::vector<Row> expected = {
      {"SkinStyle", "ListView_ColorBack", 'C', "255,255,255"},
      {"SkinStyle", "ListView_ColorSelBack", 'C', "60,120,184"},
      {"SkinStyle", "ListView_ColorSelText", 'C', "255,255,255"},
      {"SkinStyle", "ListView_ColorRow_1_Back", 'C', "222,231,209"},
      {"SkinStyle", "ListView_ColorRow_1_Text", 'C', "0,0,0"},
      {"SkinStyle", "ListView_ColorRow_2_Back", 'C', "239,243,234"},
      {"SkinStyle", "ListView_ColorRow_2_Text", 'C', "0,0,0"},
  };
  SkinListViewColors r;
  ExpectTable(ListViewColorKeys(r), expected);
}

TEST(SkinKeyTables, AlarmOutputPanelFollowsItsKeyTable) {
  const std::vector<Row> expected = {
      {"MainSettings", "BackImage_Up", 'P', ""},
      {"MainSettings", "BackImage_Over", 'P', ""},
      {"MainSettings", "BackImage_Down", 'P', ""},
      {"MainSettings", "BackImage_Disable", 'P', ""},
      {"MainSettings", "MainWindow_Size", 'T', ""},
      {"MainSettings", "IsUseMask", 'F', "0"},
      {"MainSettings", "MaskColor ", 'T', ""},
      {"StaticText", "TiltleInfo_Position", 'T', "0,0,0,0"},
      {"StaticText", "TiltleInfo_Isvisible", 'F', "0"},
      {"StaticText", "TiltleInfo_Text", 'T', ""},
      {"StaticText", "TiltleInfo_BackColor", 'T', ""},
      {"StaticText", "TiltleInfo_TextColor", 'T', ""},
      {"MainButtons", "AlarmOutCtlClose_Position", 'T', "0,0,0,0"},
      {"MainButtons", "AlarmOutCtlClose_IsVisible", 'F', "0"},
      {"MainButtons", "AlarmOutCtlClose_TipText", 'T', ""},
      {"MainButtons", "AlarmOutCtlClose_Text", 'L', "Close Alarm Sound"},
      {"MainButtons", "AlarmOutCtlOpen_Position", 'T', "0,0,0,0"},
      {"MainButtons", "AlarmOutCtlOpen_IsVisible", 'F', "0"},
      {"MainButtons", "AlarmOutCtlOpen_TipText", 'T', ""},
      {"MainButtons", "AlarmOutCtlOpen_Text", 'L', "Close Alarm Sound"},
      {"MainButtons", "Close_Position", 'T', "0,0,0,0"},
      {"MainButtons", "Close_IsVisible", 'F', "0"},
      {"MainButtons", "Close_TipText", 'T', ""},
  };
  AlarmOutPanelLook r;
  ExpectTable(AlarmOutPanelLookKeys(r), expected);
}

// Keys spelt apart from their neighbours are requested exactly as written.
TEST(SkinKeyTables, OddlySpeltKeysAreRequestedExactly) {
  struct Case {
    const char* what;
    SkinKeyTable table;
    std::string section;
    std::string key;
  };
  SkinSettings s;
  const std::vector<Case> cases = {
      {"PTZ Flip, two blanks", PtzPanelLookKeys(s.PtzPanelLook), "MainButtons", "Flip_Position  "},
      {"PTZ Aux", PtzPanelLookKeys(s.PtzPanelLook), "MainButtons", "Aux_IsVisible "},
      {"PTZ Wiper enable", PtzPanelLookKeys(s.PtzPanelLook), "MainButtons", "Wiper_Enable"},
      {"PTZ preset list", PtzPanelLookKeys(s.PtzPanelLook), "ComboBox", "Preset_Isvisible"},
      {"manage menu", ManageMenuLookKeys(s.ManageMenuLook), "MainButtons", "ExtScreenConfig_Position "},
      {"manage menu", ManageMenuLookKeys(s.ManageMenuLook), "MainButtons", "ExtScreenConfig_TipText "},
      {"manage menu", ManageMenuLookKeys(s.ManageMenuLook), "MainButtons", "ExtScreenConfig_Isvisible"},
      {"device page", DeviceInfoPageLookKeys(s.DeviceInfoPageLook), "StaticText", "DevIp_TextColor "},
      {"device page", DeviceInfoPageLookKeys(s.DeviceInfoPageLook), "MainButtons", "State_3_15_IsVisible"},
      {"device page", DeviceInfoPageLookKeys(s.DeviceInfoPageLook), "MainButtons", "State_2_0_Position"},
      {"unlock error", SkinUnlockKeys(s.Unlock), "StaticText", "UnlockErr_IsVisible"},
      {"password box", SkinPswModifyKeys(s.PswModify), "StaticText", "TxtOldPsw_Text"},
      {"play slider", SkinPlayBarKeys(s.PlayBar), "Sliders", "download"},
      {"colour thumbs", ColorPanelLookKeys(s.ColorPanelLook), "Sliders", "BackImage_Disable"},
  };
  for (const Case& c : cases) {
    const bool found = std::any_of(c.table.begin(), c.table.end(), [&](const SkinKey& k) {
      return k.section == c.section && k.key == c.key;
    });
    EXPECT_TRUE(found) << c.what << ": [" << c.section << "] \"" << c.key << "\"";
  }
  // The main-window keys without those spellings are never requested.
  const SkinKeyTable ptz = PtzPanelLookKeys(s.PtzPanelLook);
  EXPECT_TRUE(std::none_of(ptz.begin(), ptz.end(), [](const SkinKey& k) { return k.key == "Flip_Position"; }));
}

TEST(SkinKeyTables, EveryTableEntryIsBoundAndAppearsInTheListing) {
  SkinSettings s = test::LoadSkins(test::SkinFixtureFolder(), test::SkinFixtureMainIni());
  size_t entries = 0;
  for (const SkinFileKeys& file : SkinSettingsKeys(s)) {
    for (const SkinKey& k : file.keys) {
      ++entries;
      EXPECT_TRUE(k.text || k.flag || k.colour) << file.file << " " << k.key;
    }
  }
  const std::string dump = DumpSkinSettings(s);
  std::istringstream lines(dump);
  std::string line;
  size_t count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_NE(line.find('='), std::string::npos) << line;
  }
  EXPECT_EQ(count, entries + 1);  // plus the logo path
  for (const char* expected : {"Login_config.ini.MainButtons.Ok_IsVisible=1\n",
                               "PTZ_config.ini.MainButtons.Flip_Position=3,3,3,3\n",
                               "Login_config.ini.MainSettings.MaskColor=255,0,255\n",
                               "Tavix_Config.ini.SkinStyle.ListView_ColorBack=1,2,3\n",
                               "Tavix_Config.ini.SkinStyle.VideoCtlBGColor=10,20,30\n",
                               "DevInfo_config.ini.MainButtons.State_3_15_Position=1,2,3,4\n",
                               "Login_config.ini.TitleMode=0\n"}) {
    EXPECT_NE(dump.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
}  // namespace tavix
