/*
 * Fills the dialogs' skin records from their skin files by means of key tables. Each *Keys
 * function builds a table that ties section and key names to the fields of the record passed in,
 * and each Load function hands such a table to ReadSkinKeys together with one file and the skin
 * folder. The values land in the record through those bindings, so a record has to outlive its
 * table. Most dialogs share one title-bar shape; their differences are rows of SkinTitleReaders,
 * looked up by the reader's own function name. The same tables can also be built without a file to
 * list a record's fields, which is why they are public.
 */
#include "ui/skin/SkinReaders.h"

namespace tavix {

namespace {

// The ten MainSettings keys of a dialog, in record order.
void AddMainSettings(SkinKeyTable& t, SkinMainSettings& m, bool withButtonTextColor = true) {
  // The picture helpers are separate from AddText because a picture value is joined to the skin
  // folder, while a text is kept as read.
  AddPictures(t, kSkinMainSettings, m.BackImage_Up, m.BackImage_Over, m.BackImage_Down, m.BackImage_Disable);
  AddText(t, kSkinMainSettings, "MainWindow_Size", m.MainWindow_Size);
  AddFlag(t, kSkinMainSettings, "IsUseMask", m.IsUseMask);
  // The trailing blank is part of the key name and is repeated in every table that has this key;
  // without it a different name would be asked for.
  AddText(t, kSkinMainSettings, "MaskColor ", m.MaskColor);
  AddText(t, kSkinMainSettings, "Ctl_BackColor", m.Ctl_BackColor);
  AddText(t, kSkinMainSettings, "Ctl_TextColor", m.Ctl_TextColor);
  // With withButtonTextColor false the key is left out of the table altogether, so nine keys
  // remain and Btn_TextColor keeps whatever the record held, not kDefaultButtonTextColor.
  if (withButtonTextColor) AddText(t, kSkinMainSettings, "Btn_TextColor", m.Btn_TextColor, kDefaultButtonTextColor);
}

// The dialog settings of the login-type records: the pictures, IsUseMask, the second flag,
// the size, the title mode, the mask colour and the three colours.
void AddDialogSettings(SkinKeyTable& t, SkinDialogSettings& m) {
  AddPictures(t, kSkinMainSettings, m.BackImage_Up, m.BackImage_Over, m.BackImage_Down, m.BackImage_Disable);
  AddFlag(t, kSkinMainSettings, "IsUseMask", m.IsUseMask);
  // No key in the file feeds this field or TitleMode below. They are in the table so that a load
  // resets them to 0 and a listing still shows them under these names.
  AddZero(t, "SecondFlag", m.SecondFlag);
  AddText(t, kSkinMainSettings, "MainWindow_Size", m.MainWindow_Size);
  AddZero(t, "TitleMode", m.TitleMode);
  AddText(t, kSkinMainSettings, "MaskColor ", m.MaskColor);
  AddText(t, kSkinMainSettings, "Ctl_BackColor", m.Ctl_BackColor);
  AddText(t, kSkinMainSettings, "Ctl_TextColor", m.Ctl_TextColor);
  AddText(t, kSkinMainSettings, "Btn_TextColor", m.Btn_TextColor, kDefaultButtonTextColor);
}

// A playback bar button: the three title-button keys and the four sheet rectangles.
void AddSheetButton(SkinKeyTable& t, const std::string& stem, SkinSheetButtonKeys& b) {
  // The stem is put in front of each suffix, so "Pause" gives "Pause_Position", "Pause_IsVisible",
  // "Pause_TipText" and then "Pause_Up" to "Pause_Disable". The last four are rectangles inside
  // the shared button sheet, so they are added as texts and not as pictures.
  AddText(t, kSkinMainButtons, stem + "_Position", b.Position);
  AddFlag(t, kSkinMainButtons, stem + "_IsVisible", b.IsVisible);
  AddText(t, kSkinMainButtons, stem + "_TipText", b.TipText);
  AddText(t, kSkinMainButtons, stem + "_Up", b.Up);
  AddText(t, kSkinMainButtons, stem + "_Over", b.Over);
  AddText(t, kSkinMainButtons, stem + "_Down", b.Down);
  AddText(t, kSkinMainButtons, stem + "_Disable", b.Disable);
}

// Common body of the title-bar readers: takes slot names and title stem from the row called reader
// and reads the file with them. The row's file name is not used here, since the caller passes the
// file it wants read; that lets LoadSkinDialogFrame serve several files. With no matching row, out
// is left untouched, so a fresh record keeps SlotCount 0.
void LoadTitleRecord(const char* reader, const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out) {
  const SkinTitleReader* row = FindSkinTitleReader(reader);
  if (!row) return;
  ReadSkinKeys(SkinTitleButtonsKeys(out, row->slot2, row->slot3, row->titleStem), file, skinFolder);
}

}  // namespace

// The list is built on the first call and is constant afterwards, so pointers to its rows stay
// valid while the program runs. The first column must equal the reader's function name, and the
// last is the key stem exactly as the skin files spell it, "TiltleInfo" included.
const std::vector<SkinTitleReader>& SkinTitleReaders() {
  static const std::vector<SkinTitleReader> readers = {
      {"LoadSkinSysCfg", "SYSCFG_config.ini", "Minimize", "", "SysCfg"},
      {"LoadSkinDevMge", "DEVMGE_config.ini", "Minimize", "", "DevMge"},
      {"LoadSkinDevHealth", "DEVHEALTH_config.ini", "SizeSwitch", "Minimize", "DevHealth"},
      {"LoadSkinSchMge", "SCHMGE_config.ini", "SizeSwitch", "Minimize", "SchMge"},
      {"LoadSkinAlarmConfig", "AlarmConfig_config.ini", "Minimize", "", "AlarmConfig"},
      {"LoadSkinProjectEdit", "ProjectEdit_config.ini", "Minimize", "", "ProjectEdit"},
      {"LoadSkinTaskEdit", "TaskEdit_config.ini", "Minimize", "", "TaskEdit"},
      {"LoadSkinAlarmPopup", "AlarmPopup_config.ini", "SizeSwitch", "Minimize", "AlarmPopup"},
      {"LoadSkinEmap", "Emap_config.ini", "SizeSwitch", "Minimize", "Emap"},
      {"LoadSkinEmapMge", "EmapMGE_config.ini", "SizeSwitch", "Minimize", "EmapMGE"},
      {"LoadSkinUserManage", "UserMGE_config.ini", "Minimize", "", "UserManage"},
      {"LoadSkinRecordManage", "RecordMGE_config.ini", "SizeSwitch", "Minimize", "RecordManage"},
      {"LoadSkinDevCfg", "DEVCFG_config.ini", "Minimize", "", "DevCfg"},
      {"LoadSkinUpgrade", "Upgrade_config.ini", "Minimize", "", "Upgrade"},
      {"LoadSkinDecCardManage", "DecCardMGE_config.ini", "Minimize", "", "DecCardManage"},
      {"LoadSkinRecPlan", "RECORDPLAN_config.ini", "SizeSwitch", "Minimize", "RecPlan"},
      {"LoadSkinNvdManage", "NvdMGE_config.ini", "Minimize", "", "NvdManage"},
      {"LoadSkinNvdOperate", "NvdOpt_config.ini", "Minimize", "", "NvdOperate"},
      {"LoadSkinNvdQuery", "NvdQuery_config.ini", "Minimize", "", "NvdQuery"},
      {"LoadSkinNvdTour", "NvdTour_config.ini", "Minimize", "", "NvdTour"},
      {"LoadSkinVornOperate", "VornOpt_config.ini", "Minimize", "", "VornOperate"},
      {"LoadSkinVornManage", "VornMGE_config.ini", "Minimize", "", "VornManage"},
      {"LoadSkinTitleInfo", "AlarmLinkVideoDlg_config.ini", "SizeSwitch", "", "TiltleInfo"},
      {"LoadSkinDialogFrame", "AlarmRecCfg_config.ini", "Minimize", "SizeSwitch", "Dlg"},
  };
  return readers;
}

// Linear search by exact, case-sensitive text: "LoadSkinEmapMge" finds its row, while
// "LoadSkinEmapMGE", spelled like that row's title stem, gives nullptr.
const SkinTitleReader* FindSkinTitleReader(const std::string& reader) {
  for (const SkinTitleReader& row : SkinTitleReaders()) {
    if (reader == row.reader) return &row;
  }
  return nullptr;
}

// The meaning of slots 2 and 3 depends on the row. LoadSkinDevHealth puts SizeSwitch in Slots[1]
// and Minimize in Slots[2], LoadSkinDialogFrame has them the other way round, and
// LoadSkinTitleInfo has SizeSwitch in Slots[1] and no third slot. Code that uses the slots must
// therefore not take a button's kind from its index alone.
SkinKeyTable SkinTitleButtonsKeys(SkinTitleButtons& r, const std::string& slot2, const std::string& slot3,
                                  const std::string& titleStem) {
  SkinKeyTable t;
  AddMainSettings(t, r.MainSettings);
  AddButton(t, "Close", r.Slots[0], "");
  AddButton(t, slot2, r.Slots[1], "");
  if (!slot3.empty()) AddButton(t, slot3, r.Slots[2], "");
  // Written while the table is built, not when a file is read, so building a table just for a
  // listing sets it too. An empty slot3 gives 2 and leaves Slots[2] as it was.
  r.SlotCount = slot3.empty() ? 2 : 3;
  AddStatic(t, kSkinStaticText, titleStem, r.Title, "");
  return t;
}

SkinKeyTable SkinLoginKeys(SkinLoginRecord& r) {
  SkinKeyTable t;
  AddCaptionButton(t, "Ok", r.Ok, kEmptyRect);
  AddCaptionButton(t, "Cancel", r.Cancel, kEmptyRect);
  AddButton(t, "SavePassword", r.SavePassword, kEmptyRect);
  AddStatic(t, kSkinStaticText, "UserName", r.UserName, "");
  AddStatic(t, kSkinStaticText, "Password", r.Password, "");
  // The stem "SavePassword" is used twice without a clash: the switch above belongs to section
  // MainButtons, its caption to section StaticText.
  AddStatic(t, kSkinStaticText, "SavePassword", r.SavePasswordText, "");
  AddText(t, kSkinStaticText, "TxtUserName_Position", r.TxtUserName_Position, kEmptyRect);
  AddText(t, kSkinStaticText, "TxtPsw_Position", r.TxtPsw_Position, kEmptyRect);
  AddDialogSettings(t, r.MainSettings);
  return t;
}

SkinKeyTable SkinUnlockKeys(SkinUnlockRecord& r) {
  SkinKeyTable t;
  AddCaptionButton(t, "Ok", r.Ok, kEmptyRect);
  AddCaptionButton(t, "Cancel", r.Cancel, kEmptyRect);
  AddStatic(t, kSkinStaticText, "TiltleInfo", r.TiltleInfo, "");
  AddStatic(t, kSkinStaticText, "UserName", r.UserName, "");
  AddStatic(t, kSkinStaticText, "Password", r.Password, "");
  // The suffix is passed because this text spells its visibility key "_IsVisible", while the other
  // static texts use "_Isvisible".
  AddStatic(t, kSkinStaticText, "UnlockErr", r.UnlockErr, "", "_IsVisible");
  AddText(t, kSkinStaticText, "TxtUserName_Position", r.TxtUserName_Position, kEmptyRect);
  AddText(t, kSkinStaticText, "TxtPsw_Position", r.TxtPsw_Position, kEmptyRect);
  AddDialogSettings(t, r.MainSettings);
  return t;
}

SkinKeyTable SkinUnlockChildKeys(SkinUnlockChildRecord& r) {
  SkinKeyTable t;
  AddCaptionButton(t, "Unlock", r.Unlock, kEmptyRect);
  AddStatic(t, kSkinStaticText, "TiltleInfo", r.TiltleInfo, "");
  AddDialogSettings(t, r.MainSettings);
  return t;
}

// Repeats the first seven keys of AddMainSettings instead of calling it, because
// SkinMainDialogRecord has no fields for the three colours.
SkinKeyTable SkinMainDialogKeys(SkinMainDialogRecord& r) {
  SkinKeyTable t;
  AddPictures(t, kSkinMainSettings, r.BackImage_Up, r.BackImage_Over, r.BackImage_Down, r.BackImage_Disable);
  AddText(t, kSkinMainSettings, "MainWindow_Size", r.MainWindow_Size);
  AddFlag(t, kSkinMainSettings, "IsUseMask", r.IsUseMask);
  AddText(t, kSkinMainSettings, "MaskColor ", r.MaskColor);
  return t;
}

SkinKeyTable SkinProgressKeys(SkinProgressRecord& r) {
  SkinKeyTable t;
  // This dialog has no Btn_TextColor key, hence the false.
  AddMainSettings(t, r.MainSettings, false);
  AddStatic(t, kSkinStaticText, "Progress", r.Progress, kEmptyRect);
  // The bar is written out key by key because AddStatic would also bind a "_Text" key, for which
  // SkinProgressBarKeys has no field.
  AddText(t, kSkinProgress, "ProgressPGS_Position", r.ProgressPGS.Position, kEmptyRect);
  AddFlag(t, kSkinProgress, "ProgressPGS_Isvisible", r.ProgressPGS.Isvisible);
  AddText(t, kSkinProgress, "ProgressPGS_BackColor", r.ProgressPGS.BackColor);
  AddText(t, kSkinProgress, "ProgressPGS_TextColor", r.ProgressPGS.TextColor);
  return t;
}

SkinKeyTable SkinPswModifyKeys(SkinPswModifyRecord& r) {
  SkinKeyTable t;
  AddCaptionButton(t, "Ok", r.Ok, kEmptyRect);
  AddCaptionButton(t, "Cancel", r.Cancel, kEmptyRect);
  AddStatic(t, kSkinStaticText, "Password", r.Password, kEmptyRect);
  AddStatic(t, kSkinStaticText, "Password_1", r.Password_1, kEmptyRect);
  AddStatic(t, kSkinStaticText, "Password_2", r.Password_2, kEmptyRect);
  AddDialogSettings(t, r.MainSettings);
  // Holds a rectangle like the two positions below it, so it gets the same kEmptyRect default in
  // spite of its "_Text" ending.
  AddText(t, kSkinStaticText, "TxtOldPsw_Text", r.TxtOldPsw_Text, kEmptyRect);
  AddText(t, kSkinStaticText, "TxtPsw_1_Position", r.TxtPsw_1_Position, kEmptyRect);
  AddText(t, kSkinStaticText, "TxtPsw_2_Position", r.TxtPsw_2_Position, kEmptyRect);
  AddStatic(t, kSkinStaticText, "Password_Title", r.Password_Title, "");
  return t;
}

namespace {

// The settings shared by both playback bars. Each bar has a single background and a single button
// sheet here, not one picture per button state.
void AddPlayBarSettings(SkinKeyTable& t, SkinPlayBarSettings& m) {
  AddPicture(t, kSkinMainSettings, "BackImage", m.BackImage);
  AddPicture(t, kSkinMainSettings, "ButtonImage", m.ButtonImage);
  AddText(t, kSkinMainSettings, "MainWindow_Size", m.MainWindow_Size);
  AddFlag(t, kSkinMainSettings, "IsUseMask", m.IsUseMask);
  AddText(t, kSkinMainSettings, "MaskColor ", m.MaskColor);
}

}  // namespace

SkinKeyTable SkinPlayBarKeys(SkinPlayBarRecord& r) {
  SkinKeyTable t;
  AddPlayBarSettings(t, r.MainSettings);
  AddSlider(t, kSkinSliders, "StepLength", r.StepLength, "_IsVisible");
  AddPicture(t, kSkinSliders, "download", r.download);
  // These keys have the same "BackImage_*" names as a dialog's background pictures; only the
  // Sliders section makes them the slider's thumb.
  AddPictures(t, kSkinSliders, r.SliderBackImage_Up, r.SliderBackImage_Over, r.SliderBackImage_Down,
              r.SliderBackImage_Disable);
  AddSheetButton(t, "Pause", r.Pause);
  AddSheetButton(t, "Start", r.Start);
  AddSheetButton(t, "Stop", r.Stop);
  AddSheetButton(t, "Fast", r.Fast);
  AddSheetButton(t, "Slow", r.Slow);
  // Head and Tail are plain buttons with no sheet rectangles, so they go through AddButton and not
  // AddSheetButton.
  AddButton(t, "Head", r.Head, "");
  AddButton(t, "Tail", r.Tail, "");
  AddSheetButton(t, "OpenFile", r.OpenFile);
  AddSheetButton(t, "PlayList", r.PlayList);
  return t;
}

// A subset of the play.ini table: the same settings and the five transport buttons, without
// slider, Head, Tail, OpenFile and PlayList.
SkinKeyTable SkinPlayBarExKeys(SkinPlayBarExRecord& r) {
  SkinKeyTable t;
  AddPlayBarSettings(t, r.MainSettings);
  AddSheetButton(t, "Pause", r.Pause);
  AddSheetButton(t, "Start", r.Start);
  AddSheetButton(t, "Stop", r.Stop);
  AddSheetButton(t, "Fast", r.Fast);
  AddSheetButton(t, "Slow", r.Slow);
  return t;
}

// The last argument is the colour used when the key is missing. The record itself starts at 0,
// which is black, so ListView_ColorBack becomes white (255,255,255) only once this table has been
// read.
SkinKeyTable ListViewColorKeys(SkinListViewColors& r) {
  SkinKeyTable t;
  AddColour(t, kSkinStyle, "ListView_ColorBack", r.ListView_ColorBack, "255,255,255");
  AddColour(t, kSkinStyle, "ListView_ColorSelBack", r.ListView_ColorSelBack, "60,120,184");
  AddColour(t, kSkinStyle, "ListView_ColorSelText", r.ListView_ColorSelText, "255,255,255");
  AddColour(t, kSkinStyle, "ListView_ColorRow_1_Back", r.ListView_ColorRow_1_Back, "222,231,209");
  AddColour(t, kSkinStyle, "ListView_ColorRow_1_Text", r.ListView_ColorRow_1_Text, "0,0,0");
  AddColour(t, kSkinStyle, "ListView_ColorRow_2_Back", r.ListView_ColorRow_2_Back, "239,243,234");
  AddColour(t, kSkinStyle, "ListView_ColorRow_2_Text", r.ListView_ColorRow_2_Text, "0,0,0");
  return t;
}

void LoadSkinLogin(const SkinIni& file, const std::string& skinFolder, SkinLoginRecord& out) {
  ReadSkinKeys(SkinLoginKeys(out), file, skinFolder);
}
void LoadSkinExitSoft(const SkinIni& file, const std::string& skinFolder, SkinUnlockRecord& out) {
  ReadSkinKeys(SkinUnlockKeys(out), file, skinFolder);
}
// Uses the same table as LoadSkinExitSoft; the two differ only in the file and the record the
// caller passes.
void LoadSkinUnlock(const SkinIni& file, const std::string& skinFolder, SkinUnlockRecord& out) {
  ReadSkinKeys(SkinUnlockKeys(out), file, skinFolder);
}
void LoadSkinUnlockChild(const SkinIni& file, const std::string& skinFolder, SkinUnlockChildRecord& out) {
  ReadSkinKeys(SkinUnlockChildKeys(out), file, skinFolder);
}
void LoadSkinMainDialog(const SkinIni& file, const std::string& skinFolder, SkinMainDialogRecord& out) {
  ReadSkinKeys(SkinMainDialogKeys(out), file, skinFolder);
}
void LoadSkinProgress(const SkinIni& file, const std::string& skinFolder, SkinProgressRecord& out) {
  ReadSkinKeys(SkinProgressKeys(out), file, skinFolder);
}
void LoadListViewColors(const SkinIni& mainIni, SkinListViewColors& out) {
  // The table holds colours only, so there is no picture name to join and no skin folder is
  // needed.
  ReadSkinKeys(ListViewColorKeys(out), mainIni, "");
}
void LoadSkinPswModify(const SkinIni& file, const std::string& skinFolder, SkinPswModifyRecord& out) {
  ReadSkinKeys(SkinPswModifyKeys(out), file, skinFolder);
}

// Fills three records from three files, which is why it is written out and not made by the macro
// below. Only the first goes through a SkinTitleReaders row. The files do not depend on each
// other, so a missing play file gives defaults in its own record alone.
void LoadSkinRecordManage(const SkinIni& recordManageFile, const SkinIni& playFile, const SkinIni& playExFile,
                          const std::string& skinFolder, SkinTitleButtons& recordManage, SkinPlayBarRecord& playBar,
                          SkinPlayBarExRecord& playBarEx) {
  LoadTitleRecord("LoadSkinRecordManage", recordManageFile, skinFolder, recordManage);
  ReadSkinKeys(SkinPlayBarKeys(playBar), playFile, skinFolder);
  ReadSkinKeys(SkinPlayBarExKeys(playBarEx), playExFile, skinFolder);
}

// Defines one title-bar reader. #name turns the function name into the text that LoadTitleRecord
// looks up, so renaming a reader means changing its row in SkinTitleReaders as well; a mismatch
// still compiles, but the reader then loads nothing.
#define TAVIX_TITLE_READER(name)                                                                \
  void name(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out) {      \
    LoadTitleRecord(#name, file, skinFolder, out);                                            \
  }
// One line for each row of SkinTitleReaders except LoadSkinRecordManage. The order here has no
// effect, because rows are found by name.
TAVIX_TITLE_READER(LoadSkinSysCfg)
TAVIX_TITLE_READER(LoadSkinDevMge)
TAVIX_TITLE_READER(LoadSkinProjectEdit)
TAVIX_TITLE_READER(LoadSkinTaskEdit)
TAVIX_TITLE_READER(LoadSkinUserManage)
TAVIX_TITLE_READER(LoadSkinDevCfg)
TAVIX_TITLE_READER(LoadSkinAlarmConfig)
TAVIX_TITLE_READER(LoadSkinUpgrade)
TAVIX_TITLE_READER(LoadSkinDecCardManage)
TAVIX_TITLE_READER(LoadSkinNvdManage)
TAVIX_TITLE_READER(LoadSkinNvdOperate)
TAVIX_TITLE_READER(LoadSkinNvdQuery)
TAVIX_TITLE_READER(LoadSkinNvdTour)
TAVIX_TITLE_READER(LoadSkinVornOperate)
TAVIX_TITLE_READER(LoadSkinVornManage)
TAVIX_TITLE_READER(LoadSkinDevHealth)
TAVIX_TITLE_READER(LoadSkinSchMge)
TAVIX_TITLE_READER(LoadSkinAlarmPopup)
TAVIX_TITLE_READER(LoadSkinEmap)
TAVIX_TITLE_READER(LoadSkinEmapMge)
TAVIX_TITLE_READER(LoadSkinRecPlan)
TAVIX_TITLE_READER(LoadSkinTitleInfo)
TAVIX_TITLE_READER(LoadSkinDialogFrame)
#undef TAVIX_TITLE_READER

}  // namespace tavix
