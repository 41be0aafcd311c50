/*
 * Checks that skin ini files end up in the right fields of the settings records, and what a field
 * holds when its key or file is absent. The broad tests load a whole skin folder through LoadSkins
 * and compare fields with a table of expected texts. The narrow ones write a small ini file into a
 * temporary folder, run a single reader on it and look at the record it filled. Others compare the
 * key tables and the list of file names with each other. The tests keep no data between them
 * except the language singleton, which the caption test switches and must put back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"
#include "tests/ui/skin/SkinTestSupport.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"
#include "ui/skin/SkinReaders.h"

namespace tavix {
namespace {

using test::LoadSkins;
using test::SkinFixtureFolder;
using test::SkinFixtureMainIni;

// One row of a comparison table. Both sides are text so that paths, rectangles, flags and colours
// can share a table, and what is the label printed when the row fails.
struct FieldCase {
  const char* what;
  std::string actual;
  std::string expected;
};

// Uses EXPECT rather than ASSERT, so a wrong row does not hide the rows after it. As the failure
// is reported from this one line for every row, the label in what is the only pointer back to the
// row, which is why labels should stay distinct.
void ExpectFields(const std::vector<FieldCase>& cases) {
  for (const FieldCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Turns flags, counts and colours into the text form FieldCase needs. Colours are cast to int on
// both sides before they get here, so the actual and the expected value are converted alike.
std::string Int(int v) { return std::to_string(v); }

TEST(SkinReaders, FixtureFillsRecordsAndLeavesDefaultsForTheRest) {
  const std::string dir = SkinFixtureFolder();
  // A single load serves the whole table below, so the rows also show that records with keys of
  // the same name stay apart, such as PlayBar.Pause.Up with a value and PlayBarEx.Pause.Up without
  // one.
  const SkinSettings s = LoadSkins(dir, SkinFixtureMainIni());
  // Defaults depend on the field, not just on its kind: an unset Login.Cancel.Position is
  // "0,0,0,0", while an unset caption position such as Login.SavePasswordText.Position is empty. A
  // picture without a name becomes JoinPath(dir, ""), not an empty text. Slot numbers are also
  // local to a record: index 1 is SizeSwitch in SchMge but Minimize in LogQueryDlg, so a row
  // cannot be copied from one dialog to another without checking its slot order.
  ExpectFields({
      // Login: a few keys, the mask colour written in lower case with blanks, a word as flag.
      {"Login picture joined", s.Login.MainSettings.BackImage_Up, JoinPath(dir, "login_up.bmp")},
      {"Login missing picture", s.Login.MainSettings.BackImage_Over, JoinPath(dir, "")},
      {"Login \"MaskColor \"", s.Login.MainSettings.MaskColor, "255,0,255"},
      {"Login IsUseMask=true", Int(s.Login.MainSettings.IsUseMask), "0"},
      {"Login Btn_TextColor", s.Login.MainSettings.Btn_TextColor, "200,200,200"},
      {"Login Ok_Position", s.Login.Ok.Position, "10,10,60,30"},
      {"Login Ok_IsVisible=1", Int(s.Login.Ok.IsVisible), "1"},
      {"Login Ok_Text", s.Login.Ok.Text, "Login"},
      {"Login Cancel_IsVisible=2", Int(s.Login.Cancel.IsVisible), "0"},
      {"Login Cancel_Position default", s.Login.Cancel.Position, "0,0,0,0"},
      {"Login switch position", s.Login.SavePassword.Position, "1,2,3,4"},
      {"Login caption position (other section)", s.Login.SavePasswordText.Position, ""},
      {"Login UserName_Isvisible", Int(s.Login.UserName.Isvisible), "1"},
      {"Login TxtPsw_Position", s.Login.TxtPsw_Position, "70,40,200,60"},
      {"Login TxtUserName_Position default", s.Login.TxtUserName_Position, "0,0,0,0"},
      // Exit and unlock: one shape; UnlockErr with a capital V.
      {"Exit title", s.ExitSoft.TiltleInfo.Text, "Exit"},
      {"Exit UnlockErr_IsVisible", Int(s.ExitSoft.UnlockErr.Isvisible), "1"},
      {"Unlock size", s.Unlock.MainSettings.MainWindow_Size, "300,200"},
      {"Unlock child button", s.UnlockChild.Unlock.Text, "Unlock"},
      {"Unlock child title", s.UnlockChild.TiltleInfo.Text, "Locked"},
      // Progress: Btn_TextColor is not read from this file.
      {"Progress Btn_TextColor", s.Progress.MainSettings.Btn_TextColor, ""},
      {"Progress bar", s.Progress.ProgressPGS.Position, "5,50,395,70"},
      {"Progress label position default", s.Progress.Progress.Position, "0,0,0,0"},
      {"Progress text", s.Progress.Progress.Text, "Loading"},
      // Password change: the old-password box's rectangle under "TxtOldPsw_Text".
      {"PswModify old box", s.PswModify.TxtOldPsw_Text, "100,20,220,40"},
      {"PswModify new box default", s.PswModify.TxtPsw_1_Position, "0,0,0,0"},
      {"PswModify title position default", s.PswModify.Password_Title.Position, ""},
      {"PswModify title", s.PswModify.Password_Title.Text, "Change Password"},
      {"PswModify Password_1_Isvisible", Int(s.PswModify.Password_1.Isvisible), "1"},
      // Record management and its playback bars.
      {"RecordMGE slot 2", s.RecordManage.Slots[1].Position, "700,2,720,20"},
      {"RecordMGE slot 3 visible", Int(s.RecordManage.Slots[2].IsVisible), "1"},
      {"RecordMGE title", s.RecordManage.Title.Text, "Record Manage"},
      {"play background sheet", s.PlayBar.MainSettings.BackImage, JoinPath(dir, "play_bg.bmp")},
      {"play button sheet missing", s.PlayBar.MainSettings.ButtonImage, JoinPath(dir, "")},
      {"play Pause_Up not joined", s.PlayBar.Pause.Up, "0,0,20,20"},
      {"play thumb from Sliders", s.PlayBar.SliderBackImage_Up, JoinPath(dir, "thumb_up.bmp")},
      {"play played part", s.PlayBar.download, JoinPath(dir, "played.bmp")},
      {"play slider visible", Int(s.PlayBar.StepLength.IsVisible), "1"},
      {"play slider position default", s.PlayBar.StepLength.Position, "0,0,0,0"},
      {"play Head tip", s.PlayBar.Head.TipText, "Head"},
      {"play PlayList visible", Int(s.PlayBar.PlayList.IsVisible), "1"},
      {"play_ex Pause", s.PlayBarEx.Pause.Position, "1,1,21,21"},
      {"play_ex apart from play", s.PlayBarEx.Pause.Up, ""},
      // Title-bar dialogs.
      {"SysCfg slot 2 (Minimize)", s.SysCfg.Slots[1].Position, "5,5,10,10"},
      {"SysCfg title", s.SysCfg.Title.Text, "System Config"},
      {"SysCfg Btn_TextColor default", s.SysCfg.MainSettings.Btn_TextColor, "179,179,179"},
      {"SchMge slot 2 is SizeSwitch", s.SchMge.Slots[1].TipText, "Size"},
      {"SchMge slot 3 is Minimize", Int(s.SchMge.Slots[2].IsVisible), "1"},
      {"SchMge title visibility in other case", Int(s.SchMge.Title.Isvisible), "1"},
      {"LogQuery slot 2 is Minimize", s.LogQueryDlg.Slots[1].TipText, "Min"},
      {"LogQuery slot 3 is SizeSwitch", s.LogQueryDlg.Slots[2].TipText, "Size"},
      {"LogQuery empty Btn_TextColor", s.LogQueryDlg.MainSettings.Btn_TextColor, ""},
      {"LogQuery title", s.LogQueryDlg.Title.Text, "Log Query"},
      {"AlarmLinkVideo title (TiltleInfo)", s.TitleInfo.Title.Text, "Alarm Video"},
      {"AlarmLinkVideo slot 2 is SizeSwitch", Int(s.TitleInfo.Slots[1].IsVisible), "1"},
      {"AlarmLinkVideo two slots", Int(s.TitleInfo.SlotCount), "2"},
      {"AlarmLinkVideo no Minimize slot", s.TitleInfo.Slots[2].Position, ""},
      {"Upgrade picture", s.Upgrade.MainSettings.BackImage_Up, JoinPath(dir, "upgrade_up.bmp")},
      {"Upgrade Btn_TextColor default", s.Upgrade.MainSettings.Btn_TextColor, "179,179,179"},
      // Main window: SkinStyle, list colours and the bar and panel files.
      {"logo", s.LogoPath, JoinPath(dir, "JQ_log.bmp")},
      {"VideoCtlBGColor", s.MainLayoutLook.VideoCtlBGColor, "10,20,30"},
      {"TitleBarPos", s.MainLayoutLook.TitleBarPos, "5,6"},
      {"SideBarPos default", s.MainLayoutLook.SideBarPos, "0,30"},
      {"VideoDialogAnchor", s.MainLayoutLook.VideoDialogAnchor, "0,0,0,0,1,1"},
      {"MenuColor", s.MainLayoutLook.MenuColor, "9,9,9"},
      {"MenuCheckBGColor default", s.MainLayoutLook.MenuCheckBGColor, "192, 192, 192"},
      {"ListView_ColorBack", Int(static_cast<int>(s.ListViewColors.ListView_ColorBack)), Int(RGB(1, 2, 3))},
      {"ListView_ColorSelBack empty is black", Int(static_cast<int>(s.ListViewColors.ListView_ColorSelBack)), "0"},
      {"ListView_ColorRow_2_Back default",
       Int(static_cast<int>(s.ListViewColors.ListView_ColorRow_2_Back)), Int(RGB(239, 243, 234))},
      {"TitleBar HaveSystemButton=0", Int(s.TitleBarLook.HaveSystemButton), "0"},
      {"TitleBar HaveSwitchWindowButton default", Int(s.TitleBarLook.HaveSwitchWindowButton), "0"},
      {"TitleBar Btn_TextColor", s.TitleBarLook.Btn_TextColor, "255,0,0"},
      {"TitleBar Lock visible", Int(s.TitleBarLook.Lock.IsVisible), "1"},
      {"TitleBar 16Win (7th split button)", s.TitleBarLook.SplitButtons[6].Position, "1,2,3,4"},
      {"TitleBar 13Win default", s.TitleBarLook.SplitButtons[7].Position, "0,0,0,0"},
      {"TitleBar title", s.TitleBarLook.TiltleInfo.Text, "Tavix"},
      {"Bottom HaveSwitchWindowButton default", Int(s.BottomBarLook.HaveSwitchWindowButton), "1"},
      {"Bottom HaveSystemButton default", Int(s.BottomBarLook.HaveSystemButton), "0"},
      {"Bottom SchemeRun button", s.BottomBarLook.SchemeRun.Position, "1,1,1,1"},
      {"Bottom SchemeRun label", s.BottomBarLook.SchemeRunLabel.Position, "2,2,2,2"},
      {"Bottom SchemeRun caption", s.BottomBarLook.SchemeRunLabel.Text, "Run"},
      {"LeftBar size", s.LeftBarLook.MainWindow_Size, "46,600"},
      {"RightBar Deploy", Int(s.RightBarLook.Deploy.IsVisible), "1"},
      {"PTZ \"Flip_Position  \"", s.PtzPanelLook.Flip.Position, "3,3,3,3"},
      {"PTZ Aux_Enable=1", Int(s.PtzPanelLook.Aux.Enable), "1"},
      {"PTZ Light_Enable=2", Int(s.PtzPanelLook.Light.Enable), "0"},
      {"PTZ preset list", s.PtzPanelLook.ComboPreset.Position, "4,4,4,4"},
      {"PTZ preset label position apart", s.PtzPanelLook.Preset.Position, "0,0,0,0"},
      {"PTZ preset label", s.PtzPanelLook.Preset.Text, "Preset"},
      {"PTZ pad Sit", Int(s.PtzPadLook.Sit.IsVisible), "1"},
      {"PTZ pad step list", Int(s.PtzPadLook.ComboStep.IsVisible), "1"},
      {"PTZ pad step label apart", Int(s.PtzPadLook.Step.Isvisible), "0"},
      {"colour saturation flag", Int(s.ColorPanelLook.Saturation.IsVisible), "1"},
      {"colour thumb", s.ColorPanelLook.SliderBackImage_Up, JoinPath(dir, "thumb.bmp")},
      {"colour DefaultValue caption default", s.ColorPanelLook.DefaultValue.Text, "Default"},
      {"audio AudioOff caption default", s.AudioPanelLook.AudioOff.Text, "Close Alarm Sound"},
      {"audio Mic", Int(s.AudioPanelLook.Mic.IsVisible), "1"},
      {"audio Sound", s.AudioPanelLook.Sound.Position, "1,2,3,4"},
      {"alarm output open caption", s.AlarmOutPanelLook.AlarmOutCtlOpen.Text, "Open All"},
      {"alarm output close caption default", s.AlarmOutPanelLook.AlarmOutCtlClose.Text, "Close Alarm Sound"},
      {"device panel collapsed size", s.DevicePanelLook.MinWindow_Size, "200,24"},
      {"device panel title flag 2", Int(s.DevicePanelLook.TiltleInfo.Isvisible), "0"},
      {"scheme panel RecSchStop", Int(s.SchemePanelLook.RecSchStop.IsVisible), "1"},
      {"manage menu \"ExtScreenConfig_Position \"", s.ManageMenuLook.ExtScreenConfig.Position, "7,7,7,7"},
      {"manage menu ExtScreenConfig_Isvisible", Int(s.ManageMenuLook.ExtScreenConfig.IsVisible), "1"},
      {"tool menu LogQuery tip", s.ToolMenuLook.LogQuery.TipText, "Log Query"},
      {"device page Window_Rect", s.DeviceInfoPageLook.Window_Rect, "0,0,300,40"},
      {"device page size default", s.DeviceInfoPageLook.MainWindow_Size, "0,0,0,0"},
      {"device page \"DevTag_Text \"", s.DeviceInfoPageLook.DevTag.Text, "Device"},
      {"device page last lamp", s.DeviceInfoPageLook.StatePosition[2][15], "1,2,3,4"},
      {"device page last lamp flag", Int(s.DeviceInfoPageLook.StateIsVisible[2][15]), "1"},
      {"device page lamp default", s.DeviceInfoPageLook.StatePosition[0][0], ""},
      // The main dialog's record is read only by its own reader, not by the full load.
      {"main dialog not in the full load", s.MainDialog.MainWindow_Size, ""},
  });
}

// Every title-bar file of the fixture names its title "<stem> in <file>", shows Close and
// sets Ctl_BackColor; each reader must land them in its own record.
TEST(SkinReaders, EveryTitleBarReaderFillsItsOwnRecord) {
  const SkinSettings s = LoadSkins(SkinFixtureFolder(), SkinFixtureMainIni());
  // The dump is one text with a line per key in the form file.section.key=value. Searching it lets
  // the loop below check records of different names without naming a struct member for each.
  const std::string dump = DumpSkinSettings(s);
  struct Case {
    const char* file;
    const char* stem;
  };
  // Holds only pointers taken from the reader rows and from literals, not copies of the names, so
  // the texts behind them have to outlive the loop that uses them.
  std::vector<Case> cases;
  for (const SkinTitleReader& row : SkinTitleReaders()) {
    // Copied into a std::string so that the comparisons below compare characters; with plain const
    // char* operands, == would compare addresses.
    const std::string file = row.file;
    if (file == "SYSCFG_config.ini" || file == "SCHMGE_config.ini" || file == "RecordMGE_config.ini" ||
        file == "AlarmLinkVideoDlg_config.ini" || file == "Upgrade_config.ini") {
      continue;  // these fixture files test other keys
    }
    cases.push_back({row.file, row.titleStem});
  }
  // Added by hand with the stem "Dlg", so its title key is Dlg_Text rather than one built from the
  // file name.
  cases.push_back({"EmapVideoDlg_config.ini", "Dlg"});
  // Nineteen rows must remain from the table after the skips, plus the one added by hand. The
  // fixed number keeps the loop from passing on a short or empty list, and it has to be raised,
  // together with a fixture file, when a title-bar reader is added.
  ASSERT_EQ(cases.size(), 20u);
  for (const Case& c : cases) {
    const std::string prefix = std::string(c.file) + ".";
    // For the row added by hand the first line comes to
    // "EmapVideoDlg_config.ini.StaticText.Dlg_Text=Dlg in EmapVideoDlg_config.ini". With the file
    // name inside the value, a title read from another file is noticed even where two files share
    // a stem.
    for (const std::string& line : {prefix + "StaticText." + c.stem + "_Text=" + c.stem + " in " + c.file,
                                    prefix + "MainButtons.Close_IsVisible=1",
                                    prefix + "MainSettings.Ctl_BackColor=12,34,56"}) {
      // The line break is part of the search so that the value has to end there. Without it,
      // "Ctl_BackColor=12,34,56" would also be found in a line ending in "12,34,567".
      EXPECT_NE(dump.find(line + "\n"), std::string::npos) << line;
    }
  }
  // These checks read the struct members directly, where the loop above went through the dump
  // text. They tie a file to the member of SkinSettings that callers use.
  EXPECT_EQ(s.NvdTour.Title.Text, "NvdTour in NvdTour_config.ini");
  EXPECT_EQ(s.EmapMge.Title.Text, "EmapMGE in EmapMGE_config.ini");
  EXPECT_EQ(s.AlarmRecCfg.Title.Text, "Dlg in AlarmRecCfg_config.ini");
  // The two dialogs differ in their first slot, 1 here and 0 in LogQueryDlg, so neither record can
  // have been filled with the other's values unnoticed.
  EXPECT_EQ(s.EmapVideoDlg.Slots[0].IsVisible, 1);
  EXPECT_EQ(s.LogQueryDlg.Slots[0].IsVisible, 0);
}

TEST(SkinReaders, MainDialogReaderReadsItsSevenKeys) {
  const std::string dir = SkinFixtureFolder();
  SkinMainDialogRecord r;
  // Calls the reader directly because LoadSkins leaves this record empty. A text, a flag and a
  // picture are checked, which covers the three ways a value is stored: as written, as 0 or 1, and
  // joined to the folder.
  LoadSkinMainDialog(SkinIni(JoinPath(dir, "maindlg_config.ini")), dir, r);
  EXPECT_EQ(r.MainWindow_Size, "1024,768");
  EXPECT_EQ(r.IsUseMask, 1);
  // With no picture name to join, the field holds the skin folder with its trailing separator.
  EXPECT_EQ(r.BackImage_Disable, JoinPath(dir, ""));
}

// Relies on the exit and unlock files of the fixture having the same content. Changing a value in
// one of them means changing it in the other, or this test fails although both readers work.
TEST(SkinReaders, ExitAndUnlockWithTheSameContentGiveEqualRecords) {
  const SkinSettings s = LoadSkins(SkinFixtureFolder(), SkinFixtureMainIni());
  // The loaded settings are const, so the key tables are built over two separate modifiable
  // copies. Both copies stay in scope as long as the tables and the comparisons that use them.
  SkinSettings a = s;
  SkinSettings b = s;
  const SkinKeyTable exitKeys = SkinUnlockKeys(a.ExitSoft);
  const SkinKeyTable unlockKeys = SkinUnlockKeys(b.Unlock);
  // Must be an ASSERT: the loop below runs to the size of exitKeys and uses the same index in
  // unlockKeys, so a shorter second table would be read past its end.
  ASSERT_EQ(exitKeys.size(), unlockKeys.size());
  for (size_t i = 0; i < exitKeys.size(); ++i) {
    // Entries are paired by position, so the two tables must list their keys in the same order as
    // well as hold equal values. The key name is printed to show which pair differs.
    EXPECT_EQ(SkinKeyValueText(exitKeys[i]), SkinKeyValueText(unlockKeys[i])) << exitKeys[i].key;
  }
}

TEST(SkinReaders, MissingFilesGiveTheDefaults) {
  const std::string dir = test::MakeTempDir("emptyskin").string();
  // Neither the skin files nor the main ini exist in the new folder, so the load has to succeed on
  // missing files and every value below is a built-in default.
  const SkinSettings s = LoadSkins(dir, JoinPath(dir, "Tavix_Config.ini"));
  const std::string folderOnly = JoinPath(dir, "");
  // Pins down that a picture field without a name is never an empty text: it is the folder
  // followed by '/'. Code that wants to know whether a picture was given cannot simply test the
  // field for empty().
  ASSERT_EQ(folderOnly.back(), '/');
  // The title bar and the bottom bar have opposite defaults for the same two keys:
  // HaveSystemButton is 1 and 0, HaveSwitchWindowButton is 0 and 1. Default texts are kept exactly
  // as written, so the blanks in "50, 50, 50" count, while "27,27,27" has none.
  ExpectFields({
      {"picture is the skin folder alone", s.UserManage.MainSettings.BackImage_Up, folderOnly},
      {"Btn_TextColor", s.UserManage.MainSettings.Btn_TextColor, "179,179,179"},
      {"title button position", s.UserManage.Slots[0].Position, ""},
      {"title button flag", Int(s.UserManage.Slots[0].IsVisible), "0"},
      {"title text position", s.DevHealth.Title.Position, ""},
      {"three slots", Int(s.DevHealth.SlotCount), "3"},
      {"two slots", Int(s.UserManage.SlotCount), "2"},
      {"login button rectangle", s.Login.Ok.Position, "0,0,0,0"},
      {"login box rectangle", s.Login.TxtUserName_Position, "0,0,0,0"},
      {"login text rectangle", s.Login.UserName.Position, ""},
      {"login further integers", Int(s.Login.MainSettings.SecondFlag + s.Login.MainSettings.TitleMode), "0"},
      {"login Btn_TextColor", s.Login.MainSettings.Btn_TextColor, "179,179,179"},
      {"progress bar", s.Progress.ProgressPGS.Position, "0,0,0,0"},
      {"progress picture", s.Progress.MainSettings.BackImage_Down, folderOnly},
      {"password boxes", s.PswModify.TxtOldPsw_Text, "0,0,0,0"},
      {"password title position", s.PswModify.Password_Title.Position, ""},
      {"play sheet", s.PlayBar.MainSettings.ButtonImage, folderOnly},
      {"play slider", s.PlayBar.StepLength.Position, "0,0,0,0"},
      {"VideoCtlBGColor", s.MainLayoutLook.VideoCtlBGColor, "27,27,27"},
      {"AllFunBarPos", s.MainLayoutLook.AllFunBarPos, "862,30"},
      {"MainFunBarPos", s.MainLayoutLook.MainFunBarPos, "0,639"},
      {"VideoDialogRect", s.MainLayoutLook.VideoDialogRect, "46,30,816,623"},
      {"TitleBarAnchor", s.MainLayoutLook.TitleBarAnchor, "1,0,1,1,0,0"},
      {"MenuColor", s.MainLayoutLook.MenuColor, "50, 50, 50"},
      {"ListView_ColorSelBack", Int(static_cast<int>(s.ListViewColors.ListView_ColorSelBack)), Int(RGB(60, 120, 184))},
      {"ListView_ColorRow_1_Back",
       Int(static_cast<int>(s.ListViewColors.ListView_ColorRow_1_Back)), Int(RGB(222, 231, 209))},
      {"title bar HaveSystemButton", Int(s.TitleBarLook.HaveSystemButton), "1"},
      {"title bar HaveSwitchWindowButton", Int(s.TitleBarLook.HaveSwitchWindowButton), "0"},
      {"bottom bar HaveSwitchWindowButton", Int(s.BottomBarLook.HaveSwitchWindowButton), "1"},
      {"bottom bar HaveSystemButton", Int(s.BottomBarLook.HaveSystemButton), "0"},
      {"title bar Btn_TextColor", s.TitleBarLook.Btn_TextColor, "179,179,179"},
      {"panel button rectangle", s.PtzPanelLook.SetupPattern.Position, "0,0,0,0"},
      {"panel title rectangle", s.DevicePanelLook.TiltleInfo.Position, "0,0,0,0"},
      {"device page Window_Rect", s.DeviceInfoPageLook.Window_Rect, "0,0,0,0"},
      {"DefaultValue caption", s.ColorPanelLook.DefaultValue.Text, "Default"},
      {"AudioOff caption", s.AudioPanelLook.AudioOff.Text, "Close Alarm Sound"},
      {"logo", s.LogoPath, JoinPath(dir, "JQ_log.bmp")},
  });
}

TEST(SkinReaders, FlagIsOnOnlyForTheIntegerOne) {
  struct Case {
    const char* value;
    int expected;
  };
  // The value is read as a whole integer with blanks around it ignored, then compared with 1. So "
  // 1 " is on, "11" is off although it starts with a 1, and words such as "true" or "yes" are off
  // too.
  const std::vector<Case> cases = {{"1", 1}, {" 1 ", 1}, {"0", 0}, {"2", 0}, {"-1", 0},
                                   {"true", 0}, {"yes", 0}, {"", 0}, {"11", 0}};
  const std::string dir = test::MakeTempDir("flags").string();
  const std::string file = JoinPath(dir, "Login_config.ini");
  for (const Case& c : cases) {
    // The file is rewritten for each value, and a new SkinIni is made from it afterwards. ASSERT
    // stops the test if writing fails, since the checks would otherwise judge the file left by the
    // previous value.
    ASSERT_TRUE(test::WriteFile(file, std::string("[MainButtons]\nOk_IsVisible=") + c.value +
                                          "\n[MainSettings]\nIsUseMask=" + c.value + "\n"));
    SkinLoginRecord r;
    // 7 is neither of the expected results, so a reader that skipped the assignment for values
    // other than 1 would leave it standing and fail. Starting from 0 would hide that.
    r.Ok.IsVisible = 7;
    LoadSkinLogin(SkinIni(file), dir, r);
    EXPECT_EQ(r.Ok.IsVisible, c.expected) << "value \"" << c.value << "\"";
    // The same value is also stored under another section and a key of another name, to show that
    // the rule belongs to flags in general and not to the button visibility keys.
    EXPECT_EQ(r.MainSettings.IsUseMask, c.expected) << "value \"" << c.value << "\"";
  }
}

TEST(SkinReaders, SecondRunReplacesEveryFieldAndRemovedKeysReturnToDefaults) {
  const std::string dir = test::MakeTempDir("rerun").string();
  const std::string file = JoinPath(dir, "Upgrade_config.ini");
  ASSERT_TRUE(test::WriteFile(file,
                              "[MainSettings]\nBtn_TextColor=1,2,3\nBackImage_Up=a.bmp\n"
                              "[MainButtons]\nClose_IsVisible=1\n[StaticText]\nUpgrade_Text=Upgrade\n"));
  // The same record goes through both runs without being reset, which is the point of the test:
  // the reader itself has to overwrite what an earlier run left behind.
  SkinTitleButtons r;
  LoadSkinUpgrade(SkinIni(file), dir, r);
  EXPECT_EQ(r.MainSettings.Btn_TextColor, "1,2,3");
  EXPECT_EQ(r.Slots[0].IsVisible, 1);
  EXPECT_EQ(r.Title.Text, "Upgrade");
  // Only the title text remains, with a new value. The colour, the picture and the Close flag are
  // gone from the file, so the second run has to write their defaults.
  ASSERT_TRUE(test::WriteFile(file, "[StaticText]\nUpgrade_Text=Firmware\n"));
  LoadSkinUpgrade(SkinIni(file), dir, r);
  // A reader that assigned only the keys it found would still show "1,2,3" here, a.bmp in the
  // picture field and 1 in the Close slot.
  EXPECT_EQ(r.MainSettings.Btn_TextColor, "179,179,179");
  EXPECT_EQ(r.MainSettings.BackImage_Up, JoinPath(dir, ""));
  EXPECT_EQ(r.Slots[0].IsVisible, 0);
  EXPECT_EQ(r.Title.Text, "Firmware");
}

TEST(SkinReaders, LongValueIsCutTo2047Characters) {
  const std::string dir = test::MakeTempDir("long").string();
  const std::string file = JoinPath(dir, "NvdQuery_config.ini");
  // Well above the limit, so the cut is visible: of 3000 characters the first 2047 are kept and
  // the other 953 are dropped. The rest of the value does not make the read fail or fall back to
  // the default.
  const std::string value(3000, 'x');
  ASSERT_TRUE(test::WriteFile(file, "[StaticText]\nNvdQuery_Text=" + value + "\n"));
  SkinTitleButtons r;
  LoadSkinNvdQuery(SkinIni(file), dir, r);
  EXPECT_EQ(r.Title.Text, value.substr(0, 2047));
}

TEST(SkinReaders, EmptyListColourValueIsBlackNotTheDefault) {
  const std::string dir = test::MakeTempDir("colours").string();
  const std::string file = JoinPath(dir, "Tavix_Config.ini");
  // Sets up three different situations: a key present but empty, a key with one number instead of
  // three, and, by leaving it out, the absent ListView_ColorSelText. Only the absent one gets its
  // default.
  ASSERT_TRUE(test::WriteFile(file, "[SkinStyle]\nListView_ColorBack=\nListView_ColorRow_1_Text=255\n"));
  SkinListViewColors c;
  LoadListViewColors(SkinIni(file), c);
  EXPECT_EQ(c.ListView_ColorBack, 0u);
  // A lone 255 ends up in the last component, giving blue, and the two components before it are 0.
  EXPECT_EQ(c.ListView_ColorRow_1_Text, RGB(0, 0, 255));  // the parser's restart rule
  EXPECT_EQ(c.ListView_ColorSelText, RGB(255, 255, 255));
}

TEST(SkinReaders, CaptionDefaultsAreLanguageTexts) {
  const std::string dir = test::MakeTempDir("lang").string();
  const std::string languageFile = JoinPath(dir, "German.ini");
  ASSERT_TRUE(test::WriteFile(languageFile, "[String]\nDefault=Standard\nClose Alarm Sound=Alarmton aus\n"));
  // The singleton is shared by the whole test process, so the file name in use is saved before it
  // is changed. Otherwise later tests that expect "Default" or "Close Alarm Sound" would see the
  // German texts.
  CInitLanguage* language = CInitLanguage::GetInstance();
  const std::string previous = language->GetLanguageFile();
  // Has to come before LoadSkins, because the default captions are looked up while the records are
  // being filled. The English caption serves as the key in the [String] section.
  language->SetLanguageFile(languageFile);
  const SkinSettings s = LoadSkins(dir, JoinPath(dir, "Tavix_Config.ini"));
  // Restored before the checks, so a failing check cannot leave the German file in place. The
  // checks also show that the loaded records keep their texts after the language is switched back.
  language->SetLanguageFile(previous);
  EXPECT_EQ(s.ColorPanelLook.DefaultValue.Text, "Standard");
  EXPECT_EQ(s.AudioPanelLook.AudioOff.Text, "Alarmton aus");
  // AlarmOutCtlOpen takes its default from the same language key as AudioOff, so both show
  // "Alarmton aus".
  EXPECT_EQ(s.AlarmOutPanelLook.AlarmOutCtlOpen.Text, "Alarmton aus");
}

TEST(SkinReaders, PicturesFollowTheSkinFolderOfTheRunNotTheFilePaths) {
  const std::string files = SkinFixtureFolder();
  const std::string other = test::MakeTempDir("otherskin").string();
  SkinSettings s;
  // The ini files come from one folder and the pictures are joined to another. In LoadSkins tests
  // the two are the same folder, so a reader that used the path of its ini file would go unnoticed
  // there.
  LoadAllSkins(SkinFiles(files, SkinFixtureMainIni()), other, s);
  EXPECT_EQ(s.Login.MainSettings.BackImage_Up, JoinPath(other, "login_up.bmp"));
  EXPECT_EQ(s.LogoPath, JoinPath(other, "JQ_log.bmp"));
}

TEST(SkinReaders, PictureNamesWithBackslashesAreTakenRelativeToTheSkinFolder) {
  const std::string dir = test::MakeTempDir("subfolders").string();
  const std::string file = JoinPath(dir, "DEVMGE_config.ini");
  // The doubled backslash is C++ escaping; the file contains images\dev_up.bmp with a single one.
  ASSERT_TRUE(test::WriteFile(file, "[MainSettings]\nBackImage_Up=images\\dev_up.bmp\nBackImage_Over=dev_over.bmp\n"));
  SkinTitleButtons r;
  LoadSkinDevMge(SkinIni(file), dir, r);
  // The expected path is put together by hand instead of with JoinPath, so that the test checks
  // the separators themselves: the backslash in the name becomes '/', and one '/' stands between
  // folder and name.
  EXPECT_EQ(r.MainSettings.BackImage_Up, dir + "/images/dev_up.bmp");
  EXPECT_EQ(r.MainSettings.BackImage_Over, dir + "/dev_over.bmp");
}

TEST(SkinReaders, EveryReadFileIsAnOpenedSkinFile) {
  // A set drops repeated names, so it is smaller than the list as soon as one file name occurs
  // twice.
  std::set<std::string> names(kSkinFileNames.begin(), kSkinFileNames.end());
  EXPECT_EQ(names.size(), kSkinFileNames.size()) << "duplicate skin file name";
  EXPECT_STREQ(kSkinFileNames.front(), "maindlg_config.ini");
  EXPECT_STREQ(kSkinFileNames.back(), "play_ex.ini");
  // Left unloaded on purpose: SkinSettingsKeys needs a record to build its tables, but only the
  // file names in them matter here.
  SkinSettings s;
  for (const SkinFileKeys& file : SkinSettingsKeys(s)) {
    // The main ini is skipped because its path is handed to SkinFiles separately and it does not
    // belong to the list of skin file names.
    if (file.file == kMainIniFileName) continue;
    // A name used in a key table but absent from the list would be easy to overlook, since asking
    // SkinFiles for an unknown name gives defaults instead of an error, as the next test shows.
    EXPECT_EQ(names.count(file.file), 1u) << file.file;
  }
}

TEST(SkinReaders, UnknownFileNameReadsDefaults) {
  const SkinFiles files(SkinFixtureFolder(), SkinFixtureMainIni());
  // An unknown name yields a usable reader with an empty path, and reading from it returns the
  // caller's fallback, here "d". A misspelt file name therefore shows up only as default values.
  EXPECT_TRUE(files.File("nope.ini").Path().empty());
  EXPECT_EQ(files.File("nope.ini").ReadString("MainSettings", "MainWindow_Size", "d"), "d");
  EXPECT_EQ(files.File("Login_config.ini").Path(), JoinPath(SkinFixtureFolder(), "Login_config.ini"));
}

}  // namespace
}  // namespace tavix
