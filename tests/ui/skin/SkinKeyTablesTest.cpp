/*
 * Checks the tables that tie each INI key of the skin files to a settings field, from three sides:
 * hand-written row lists, the keys found in fixture files, and the text listing of loaded
 * settings. A key function takes the settings object and returns entries that refer to its fields,
 * so that object must outlive the table. Row lists are compared by ExpectTable in order and by
 * exact spelling. File comparisons pass both sides through KeyName first, so blanks at the ends
 * and letter case do not count there. Only checks of values need LoadSkins; the others use
 * settings that were just constructed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ProfileIni.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/skin/SkinTestSupport.h"
#include "ui/base/FileUtils.h"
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

// The switch has no default, so a compiler can warn when a new rule lacks a letter. Such a rule
// would give a question mark, which matches no expected row.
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
  // Must come first and must be an ASSERT, since the loop indexes expected by the table's size. It
  // leaves only this helper; the calling test goes on.
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const SkinKey& k = table[i];
    EXPECT_EQ(k.section, expected[i].section) << "row " << i;
    EXPECT_EQ(k.key, expected[i].key) << "row " << i;
    EXPECT_EQ(RuleLetter(k.rule), expected[i].rule) << "row " << i << " " << k.key;
    EXPECT_EQ(k.defaultValue, expected[i].def) << "row " << i << " " << k.key;
    // An entry may bind a text, a flag or a colour. With none of them set, the value read for its
    // key would have nowhere to go.
    EXPECT_TRUE(k.text || k.flag || k.colour) << "row " << i << " has no field";
  }
}

// The ten rows that every title bar reader starts with. The blank at the end of "MaskColor "
// belongs to the key as it is requested, so it must not be tidied away. Btn_TextColor is the only
// text row here with a default.
const std::vector<Row> kMainSettingsRows = {
    {"MainSettings", "BackImage_Up", 'P', ""},    {"MainSettings", "BackImage_Over", 'P', ""},
    {"MainSettings", "BackImage_Down", 'P', ""},  {"MainSettings", "BackImage_Disable", 'P', ""},
    {"MainSettings", "MainWindow_Size", 'T', ""}, {"MainSettings", "IsUseMask", 'F', "0"},
    {"MainSettings", "MaskColor ", 'T', ""},      {"MainSettings", "Ctl_BackColor", 'T', ""},
    {"MainSettings", "Ctl_TextColor", 'T', ""},   {"MainSettings", "Btn_TextColor", 'T', "179,179,179"},
};

// Takes the first list by value and appends to that copy, so kMainSettingsRows can be the start of
// many lists and stays unchanged.
std::vector<Row> Concat(std::vector<Row> a, const std::vector<Row>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Three rows for one button; the stem Close gives Close_Position, Close_IsVisible and
// Close_TipText.
std::vector<Row> TitleButtonRows(const std::string& stem) {
  return {{"MainButtons", stem + "_Position", 'T', ""},
          {"MainButtons", stem + "_IsVisible", 'F', "0"},
          {"MainButtons", stem + "_TipText", 'T', ""}};
}

// Five rows for the title text. The key here is _Isvisible with a small v, unlike the _IsVisible
// of the buttons, and ExpectTable tells the two apart.
std::vector<Row> TitleTextRows(const std::string& stem) {
  return {{"StaticText", stem + "_Position", 'T', ""},
          {"StaticText", stem + "_Isvisible", 'F', "0"},
          {"StaticText", stem + "_Text", 'T', ""},
          {"StaticText", stem + "_BackColor", 'T', ""},
          {"StaticText", stem + "_TextColor", 'T', ""}};
}

// A key as the reader matches it: blanks around it ignored, letters without case.
std::string KeyName(const std::string& key) {
  size_t begin = 0;
  size_t end = key.size();
  while (begin < end && (key[begin] == ' ' || key[begin] == '\t')) ++begin;
  while (end > begin && (key[end - 1] == ' ' || key[end - 1] == '\t')) --end;
  // The name is the half-open range from begin to end. For a key made only of blanks the two meet
  // and the name is empty; "MaskColor " ends up as "maskcolor".
  std::string name = key.substr(begin, end - begin);
  // The character goes through unsigned char because std::tolower is undefined for negative
  // values, which a plain char can hold for bytes above 127.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

using KeySet = std::set<std::pair<std::string, std::string>>;  // section, key

// Every section and key of an INI file, as the reader would match them.
KeySet FileKeys(const std::string& path) {
  KeySet keys;
  // The file is read here for its section headers only. The keys of each section come from the
  // profile reader, so comments and odd lines are judged by its rules and not by a second parser.
  std::istringstream lines(test::ReadFile(path));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t open = line.find_first_not_of(" \t");
    // Skips each line whose first character after the blanks is not an opening bracket, empty
    // lines included.
    if (open == std::string::npos || line[open] != '[') continue;
    const size_t close = line.find(']', open);
    if (close == std::string::npos) continue;
    const std::string section = line.substr(open + 1, close - open - 1);
    // The section goes to the profile reader as written and is normalised only for the set. A
    // header that occurs twice is asked for twice, and the set drops the duplicates.
    for (const std::string& key : platform::GetPrivateProfileKeys(section, path)) {
      keys.insert({KeyName(section), KeyName(key)});
    }
  }
  return keys;
}

// The keys the tables of one file request (entries with no key left out).
KeySet TableKeys(const std::vector<const SkinKeyTable*>& tables) {
  // A set, because several tables of one file may ask for the same key, and only whether it is
  // requested matters to the callers.
  KeySet keys;
  for (const SkinKeyTable* table : tables) {
    for (const SkinKey& k : *table) {
      if (k.rule != SkinRule::Zero) keys.insert({KeyName(k.section), KeyName(k.key)});
    }
  }
  return keys;
}

// The skin files and their tables, several tables of one file merged.
std::map<std::string, std::vector<const SkinKeyTable*>> TablesByFile(const std::vector<SkinFileKeys>& all) {
  std::map<std::string, std::vector<const SkinKeyTable*>> byFile;
  // Stores pointers into the caller's vector, so that vector must outlive the map. The tests keep
  // it in a named variable for this reason; a temporary passed here would leave the pointers
  // dangling.
  for (const SkinFileKeys& file : all) byFile[file.file].push_back(&file.keys);
  return byFile;
}

// The main INI is given to SkinFiles separately from the skin folder, so its path comes from
// MainIni() and that of any other file from the folder.
std::string FixturePath(const SkinFiles& files, const std::string& file) {
  return file == kMainIniFileName ? files.MainIni().Path() : files.File(file).Path();
}

// Every key the hand-written fixture files hold is one their reader requests, so a key
// misspelt in a table fails here. The few keys a fixture holds to show that a reader does
// not read them are listed, and must stay unrequested.
TEST(SkinKeyTables, EveryFixtureKeyIsRequestedByItsTable) {
  // A key that a fixture holds on purpose although its reader must not ask for it.
  struct Decoy {
    std::string file;
    std::string section;
    std::string key;
  };
  const std::vector<Decoy> decoys = {
      {"AlarmLinkVideoDlg_config.ini", "MainButtons", "Minimize_Position"},  // two slots only
      {"AlarmLinkVideoDlg_config.ini", "StaticText", "TitleInfo_Text"},      // the key is "TiltleInfo"
      {"Progress_config.ini", "MainSettings", "Btn_TextColor"},
      {"play.ini", "MainSettings", "BackImage_Up"},  // the bar reads its thumbs from Sliders
  };
  // Nothing is loaded into these settings: the test needs the names of the keys, not their values.
  SkinSettings s;
  const std::vector<SkinFileKeys> all = SkinSettingsKeys(s);
  const SkinFiles files(test::SkinFixtureFolder(), test::SkinFixtureMainIni());
  size_t checked = 0;
  for (const auto& [file, tables] : TablesByFile(all)) {
    SCOPED_TRACE(file);
    const KeySet requested = TableKeys(tables);
    KeySet present = FileKeys(FixturePath(files, file));
    EXPECT_FALSE(present.empty()) << "no fixture";
    for (const Decoy& d : decoys) {
      if (d.file != file) continue;
      const std::pair<std::string, std::string> key{KeyName(d.section), KeyName(d.key)};
      // Erasing does two things: the count of 1 proves that the fixture really holds the decoy,
      // and the removal keeps it out of the loop below, which expects every remaining key to be
      // requested.
      EXPECT_EQ(present.erase(key), 1u) << "decoy missing: " << d.key;
      EXPECT_EQ(requested.count(key), 0u) << "decoy requested: " << d.key;
    }
    for (const auto& [section, key] : present) {
      ++checked;
      EXPECT_EQ(requested.count({section, key}), 1u) << "[" << section << "] " << key << " is not requested";
    }
  }
  // A lower bound against an empty success: if FileKeys found next to nothing, the loops above
  // would have little to fail on.
  EXPECT_GT(checked, 150u);
}

// The files of fixtures/complete hold every key their reader requests and nothing else,
// each with its own value, so a misspelt, missing or extra table key fails, and so does a
// key bound to another key's field.
TEST(SkinKeyTables, CompleteFixturesMatchTheirTablesKeyForKey) {
  const std::string folder = (test::SkinFixtureRoot() / "complete").string();
  // Loaded for real, since the values bound to the keys are compared further down. The main INI is
  // the one of the ordinary fixtures.
  SkinSettings s = test::LoadSkins(folder, test::SkinFixtureMainIni());
  const std::vector<SkinFileKeys> all = SkinSettingsKeys(s);
  const auto byFile = TablesByFile(all);
  const SkinFiles files(folder, test::SkinFixtureMainIni());
  size_t fixtures = 0;
  // The files in the folder drive the loop, so a skin file without a complete fixture is simply
  // not covered here.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string file = entry.path().filename().string();
    SCOPED_TRACE(file);
    ++fixtures;
    const auto tables = byFile.find(file);
    // A file that no reader claims ends the whole test, because the iterator is dereferenced right
    // after this.
    ASSERT_NE(tables, byFile.end());
    const std::string path = FixturePath(files, file);
    const KeySet requested = TableKeys(tables->second);
    const KeySet present = FileKeys(path);
    // The two loops check opposite directions: this one finds keys missing from the file, the next
    // one finds keys in the file that no table requests.
    for (const auto& [section, key] : requested) {
      EXPECT_EQ(present.count({section, key}), 1u) << "[" << section << "] " << key << " is not in the file";
    }
    for (const auto& [section, key] : present) {
      EXPECT_EQ(requested.count({section, key}), 1u) << "[" << section << "] " << key << " is not requested";
    }
    for (const SkinKeyTable* table : tables->second) {
      for (const SkinKey& k : *table) {
        if (k.rule == SkinRule::Zero) continue;
        const std::string raw = platform::GetPrivateProfileString(k.section, k.key, "", SkinIni::kCapacity, path);
        // Picture settings hold a path, not the bare text from the file, so the name is joined to
        // the skin folder before comparing. The other rules are compared with the raw text.
        const std::string expected = k.rule == SkinRule::Picture ? JoinPath(folder, raw) : raw;
        // Reads the value back through the field the entry is bound to. Flags and colours are
        // turned into text for this, so the fixture must write them in the same form as
        // SkinKeyValueText does.
        EXPECT_EQ(SkinKeyValueText(k), expected) << "[" << k.section << "] " << k.key;
      }
    }
  }
  // An exact count, so an emptied folder cannot pass unnoticed. Adding a complete fixture means
  // raising this number.
  EXPECT_EQ(fixtures, 2u);
}

// The 21 keys of the two-button readers and the 24 of the three-button readers, in their
// reading order, for every reader of those two families.
TEST(SkinKeyTables, TitleBarReadersFollowTheirKeyLists) {
  struct Case {
    const char* reader;
    // The buttons in reading order. Close comes first in every case, and only the second and third
    // slot are passed to the key function.
    std::vector<const char*> slots;
    const char* titleStem;
  };
  // Order and spelling are part of the expectation. LoadSkinDialogFrame reads Minimize before
  // SizeSwitch, while the other readers with three buttons do it the other way round. TiltleInfo
  // and EmapMGE are the stems as requested.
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
    // Looks up the reader's row by name. A missing row ends the test here, before the pointer is
    // used for the slots and the stem.
    const SkinTitleReader* row = FindSkinTitleReader(c.reader);
    ASSERT_NE(row, nullptr);
    std::vector<Row> expected = kMainSettingsRows;
    for (const char* stem : c.slots) expected = Concat(expected, TitleButtonRows(stem));
    expected = Concat(expected, TitleTextRows(c.titleStem));
    SkinTitleButtons record;
    ExpectTable(SkinTitleButtonsKeys(record, row->slot2, row->slot3, row->titleStem), expected);
    // Checks the hand-made list itself: 10 settings, 3 for each button and 5 for the title give 10
    // + 6 + 5 = 21 or 10 + 9 + 5 = 24.
    EXPECT_EQ(expected.size(), c.slots.size() == 2 ? 21u : 24u);
  }
}

TEST(SkinKeyTables, ListViewColoursFollowTheirKeyTable) {
  // All seven are parsed colours with a default of their own. Defaults are compared as text, so
  // even a blank after a comma would count as a difference.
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
  // Written out in full because this panel departs from the title bar readers: it stops after
  // seven MainSettings keys, reads the title before the buttons, defaults its positions to
  // "0,0,0,0" and gives the two AlarmOutCtl buttons a fourth key whose default is a language text.
  // Close has no such text key.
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
    // The table is held by value, but its entries refer to fields of s, which is declared before
    // the cases and so outlives them.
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
    // Compares with plain equality and not through KeyName, because the blanks and letter case
    // that KeyName removes are the very thing under test. The fixture tests would accept
    // "Flip_Position" in place of the spelling with two blanks.
    const bool found = std::any_of(c.table.begin(), c.table.end(), [&](const SkinKey& k) {
      return k.section == c.section && k.key == c.key;
    });
    // The key is printed in quotes so that blanks at its end can be seen in the message.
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
      // Covers the tables of all skin files, while the same check in ExpectTable reaches only
      // those with a hand-written list.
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
  // One line for each entry, those without a key included. A line break within a value would upset
  // this count, as would an entry the listing leaves out.
  EXPECT_EQ(count, entries + 1);  // plus the logo path
  // Each text ends with the line break, so the value is matched to its end: "=1" does not pass for
  // "=10". The listing shows keys without the blanks at their end, as with Flip_Position and
  // MaskColor, which are requested with them.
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
