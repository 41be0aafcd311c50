/*
 * Loads the skin records of the dialogs and main window from their files, and lists the loaded
 * values as text. LoadAllSkins calls the readers in a fixed order, each filling its own part of
 * one SkinSettings. SkinSettingsKeys binds key tables to the fields of such an object without
 * reading a file, and DumpSkinSettings prints through those tables. Two step arrays drive both the
 * loading and the listing of the plain title-bar dialogs, so a step added there takes part in
 * both, provided its reader name has a row in the title reader table.
 */
#include "ui/skin/SkinLoad.h"

#include "ui/skin/MainWindowSkinReader.h"
#include "ui/skin/SkinReaders.h"

namespace tavix {

namespace {

using TitleReaderFn = void (*)(const SkinIni&, const std::string&, SkinTitleButtons&);

// One title-bar file to load. The record is a pointer to member, so the constant arrays can name a
// destination before any SkinSettings exists. The reader's name is kept as text beside the
// function pointer because the listing finds its row by name. Neither identifies a step alone:
// LoadSkinDialogFrame serves three steps that differ in file and record.
struct TitleStep {
  TitleReaderFn read;
  const char* file;
  SkinTitleButtons SkinSettings::*record;
  const char* reader;  // row of SkinTitleReaders()
};

// The title-bar readers that the full load runs between the main window and the password
// change dialog, in load order.
constexpr TitleStep kTitleStepsBeforePassword[] = {
    {LoadSkinSysCfg, "SYSCFG_config.ini", &SkinSettings::SysCfg, "LoadSkinSysCfg"},
    {LoadSkinDevMge, "DEVMGE_config.ini", &SkinSettings::DevMge, "LoadSkinDevMge"},
    {LoadSkinDevHealth, "DEVHEALTH_config.ini", &SkinSettings::DevHealth, "LoadSkinDevHealth"},
    {LoadSkinSchMge, "SCHMGE_config.ini", &SkinSettings::SchMge, "LoadSkinSchMge"},
    {LoadSkinAlarmConfig, "AlarmConfig_config.ini", &SkinSettings::AlarmConfig, "LoadSkinAlarmConfig"},
    {LoadSkinProjectEdit, "ProjectEdit_config.ini", &SkinSettings::ProjectEdit, "LoadSkinProjectEdit"},
    {LoadSkinTaskEdit, "TaskEdit_config.ini", &SkinSettings::TaskEdit, "LoadSkinTaskEdit"},
    {LoadSkinAlarmPopup, "AlarmPopup_config.ini", &SkinSettings::AlarmPopup, "LoadSkinAlarmPopup"},
    {LoadSkinEmap, "Emap_config.ini", &SkinSettings::Emap, "LoadSkinEmap"},
    {LoadSkinEmapMge, "EmapMGE_config.ini", &SkinSettings::EmapMge, "LoadSkinEmapMge"},
    {LoadSkinUserManage, "UserMGE_config.ini", &SkinSettings::UserManage, "LoadSkinUserManage"},
};

// The title-bar readers after the record management reader, in load order.
constexpr TitleStep kTitleStepsAfterRecords[] = {
    {LoadSkinDevCfg, "DEVCFG_config.ini", &SkinSettings::DevCfg, "LoadSkinDevCfg"},
    {LoadSkinUpgrade, "Upgrade_config.ini", &SkinSettings::Upgrade, "LoadSkinUpgrade"},
    {LoadSkinDecCardManage, "DecCardMGE_config.ini", &SkinSettings::DecCardManage, "LoadSkinDecCardManage"},
    {LoadSkinRecPlan, "RECORDPLAN_config.ini", &SkinSettings::RecPlan, "LoadSkinRecPlan"},
    {LoadSkinNvdManage, "NvdMGE_config.ini", &SkinSettings::NvdManage, "LoadSkinNvdManage"},
    {LoadSkinNvdOperate, "NvdOpt_config.ini", &SkinSettings::NvdOperate, "LoadSkinNvdOperate"},
    {LoadSkinNvdQuery, "NvdQuery_config.ini", &SkinSettings::NvdQuery, "LoadSkinNvdQuery"},
    {LoadSkinNvdTour, "NvdTour_config.ini", &SkinSettings::NvdTour, "LoadSkinNvdTour"},
    {LoadSkinVornOperate, "VornOpt_config.ini", &SkinSettings::VornOperate, "LoadSkinVornOperate"},
    {LoadSkinVornManage, "VornMGE_config.ini", &SkinSettings::VornManage, "LoadSkinVornManage"},
    {LoadSkinTitleInfo, "AlarmLinkVideoDlg_config.ini", &SkinSettings::TitleInfo, "LoadSkinTitleInfo"},
    {LoadSkinDialogFrame, "AlarmRecCfg_config.ini", &SkinSettings::AlarmRecCfg, "LoadSkinDialogFrame"},
    {LoadSkinDialogFrame, "LogQueryDlg_config.ini", &SkinSettings::LogQueryDlg, "LoadSkinDialogFrame"},
    {LoadSkinDialogFrame, "EmapVideoDlg_config.ini", &SkinSettings::EmapVideoDlg, "LoadSkinDialogFrame"},
};

// Runs the half-open range from begin to end. The first step before the password dialog, for
// example, reads SYSCFG_config.ini into out.SysCfg. The file name must match an entry of
// kSkinFileNames exactly; otherwise File returns its pathless accessor and the record gets
// defaults with no error reported.
void RunTitleSteps(const TitleStep* begin, const TitleStep* end, const SkinFiles& files,
                   const std::string& skinFolder, SkinSettings& out) {
  for (const TitleStep* s = begin; s != end; ++s) s->read(files.File(s->file), skinFolder, out.*(s->record));
}

// Builds the tables the steps stand for, without running them. The row supplies what differs
// between dialogs: the two slots and the title stem.
void AddTitleKeys(std::vector<SkinFileKeys>& all, const TitleStep* begin, const TitleStep* end, SkinSettings& s) {
  for (const TitleStep* step = begin; step != end; ++step) {
    const SkinTitleReader* row = FindSkinTitleReader(step->reader);
    // A step whose name has no row is left out of the listing, although RunTitleSteps still loads
    // it.
    if (!row) continue;
    all.push_back({step->file, SkinTitleButtonsKeys(s.*(step->record), row->slot2, row->slot3, row->titleStem)});
  }
}

// Strips spaces only, so tabs stay. A key "A_Text " becomes "A_Text"; a text of nothing but spaces
// becomes empty.
std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

// Updates out in place, so a field that no reader writes keeps the value it had before the call.
void LoadAllSkins(const SkinFiles& files, const std::string& skinFolder, SkinSettings& out) {
  LoadSkinLogin(files.File("Login_config.ini"), skinFolder, out.Login);
  LoadSkinExitSoft(files.File("ExitSoft_config.ini"), skinFolder, out.ExitSoft);
  LoadSkinUnlock(files.File("Unlock_config.ini"), skinFolder, out.Unlock);
  LoadSkinUnlockChild(files.File("UnlockChild_config.ini"), skinFolder, out.UnlockChild);
  LoadSkinProgress(files.File("Progress_config.ini"), skinFolder, out.Progress);
  LoadMainWindowSkin(files, skinFolder, out);
  RunTitleSteps(std::begin(kTitleStepsBeforePassword), std::end(kTitleStepsBeforePassword), files, skinFolder, out);
  LoadSkinPswModify(files.File("PswModify_config.ini"), skinFolder, out.PswModify);
  // One reader takes three files and fills three records, which is why it cannot be a TitleStep
  // and splits the title-bar steps into two arrays.
  LoadSkinRecordManage(files.File("RecordMGE_config.ini"), files.File("play.ini"), files.File("play_ex.ini"),
                       skinFolder, out.RecordManage, out.PlayBar, out.PlayBarEx);
  RunTitleSteps(std::begin(kTitleStepsAfterRecords), std::end(kTitleStepsAfterRecords), files, skinFolder, out);
}

// The returned tables hold raw pointers into s, so s must outlive them and must not be moved.
// Writing through an entry changes s itself, hence the non-const parameter.
std::vector<SkinFileKeys> SkinSettingsKeys(SkinSettings& s) {
  std::vector<SkinFileKeys> all;
  all.push_back({"Login_config.ini", SkinLoginKeys(s.Login)});
  all.push_back({"ExitSoft_config.ini", SkinUnlockKeys(s.ExitSoft)});
  all.push_back({"Unlock_config.ini", SkinUnlockKeys(s.Unlock)});
  all.push_back({"UnlockChild_config.ini", SkinUnlockChildKeys(s.UnlockChild)});
  all.push_back({"Progress_config.ini", SkinProgressKeys(s.Progress)});
  // The main settings file gets three entries in a row because the list-view colours sit between
  // the two runs of SkinStyle. The first and third tables both bind MainLayoutLook, each with its
  // own keys.
  all.push_back({kMainIniFileName, MainLayoutLookKeys(s.MainLayoutLook)});
  all.push_back({kMainIniFileName, ListViewColorKeys(s.ListViewColors)});
  all.push_back({kMainIniFileName, MainMenuColorKeys(s.MainLayoutLook)});
  all.push_back({"TitleBar_config.ini", TitleBarLookKeys(s.TitleBarLook)});
  all.push_back({"LeftBar_config.ini", LeftBarLookKeys(s.LeftBarLook)});
  all.push_back({"right_config.ini", RightBarLookKeys(s.RightBarLook)});
  all.push_back({"PTZ_config.ini", PtzPanelLookKeys(s.PtzPanelLook)});
  all.push_back({"PTZ8_config.ini", PtzPadLookKeys(s.PtzPadLook)});
  all.push_back({"color_config.ini", ColorPanelLookKeys(s.ColorPanelLook)});
  all.push_back({"audio_config.ini", AudioPanelLookKeys(s.AudioPanelLook)});
  all.push_back({"alarmoutctl_config.ini", AlarmOutPanelLookKeys(s.AlarmOutPanelLook)});
  all.push_back({"DEV_config.ini", DevicePanelLookKeys(s.DevicePanelLook)});
  all.push_back({"SCH_config.ini", SchemePanelLookKeys(s.SchemePanelLook)});
  all.push_back({"menutool_config.ini", ToolMenuLookKeys(s.ToolMenuLook)});
  all.push_back({"menumanagecfg_config.ini", ManageMenuLookKeys(s.ManageMenuLook)});
  all.push_back({"bottom_config.ini", BottomBarLookKeys(s.BottomBarLook)});
  all.push_back({"DevInfo_config.ini", DeviceInfoPageLookKeys(s.DeviceInfoPageLook)});
  AddTitleKeys(all, std::begin(kTitleStepsBeforePassword), std::end(kTitleStepsBeforePassword), s);
  all.push_back({"PswModify_config.ini", SkinPswModifyKeys(s.PswModify)});
  // Only the record dialog depends on this row; the two play bar tables below are added whether or
  // not it is found.
  const SkinTitleReader* records = FindSkinTitleReader("LoadSkinRecordManage");
  if (records) {
    all.push_back({"RecordMGE_config.ini",
                   SkinTitleButtonsKeys(s.RecordManage, records->slot2, records->slot3, records->titleStem)});
  }
  all.push_back({"play.ini", SkinPlayBarKeys(s.PlayBar)});
  all.push_back({"play_ex.ini", SkinPlayBarExKeys(s.PlayBarEx)});
  AddTitleKeys(all, std::begin(kTitleStepsAfterRecords), std::end(kTitleStepsAfterRecords), s);
  all.push_back({"maindlg_config.ini", SkinMainDialogKeys(s.MainDialog)});
  return all;
}

// Writes one line per entry as file.section.key=value, from the values in memory; no file is read.
// A key A_Position in section Sliders of play.ini holding 0,0,0,0 gives
// "play.ini.Sliders.A_Position=0,0,0,0".
std::string DumpSkinSettings(const SkinSettings& settings) {
  // The tables bind writable fields; list a copy.
  SkinSettings copy = settings;
  std::string out;
  // LogoPath is made from the skin folder and not read from a key, so its line is written by hand.
  out += std::string(kMainIniFileName) + ".LogoPath=" + copy.LogoPath + "\n";
  // The tables point into copy, which therefore has to live until the loop ends.
  for (const SkinFileKeys& file : SkinSettingsKeys(copy)) {
    for (const SkinKey& k : file.keys) {
      out += file.file;
      out += '.';
      // Entries made by AddZero have no section; skipping it gives "file.name=0" instead of a
      // doubled dot.
      if (!k.section.empty()) {
        out += k.section;
        out += '.';
      }
      // The blanks belong to the key as requested from the file, so they are dropped from the
      // printed name only.
      out += WithoutTrailingBlanks(k.key);
      out += '=';
      out += SkinKeyValueText(k);
      out += '\n';
    }
  }
  return out;
}

}  // namespace tavix
