#pragma once
// Skin record groups and the records of the dialogs that have a skin file of their own.
// Values are kept as the texts read (pictures as full paths); flags are 1 or 0. A field is
// named after its key, or after the key's property for a group with a stem. Records start
// with every text empty and every flag 0; the readers write the defaults.
#include <array>
#include <string>

#include "ui/base/ParseText.h"

namespace tavix {

// Section MainSettings of a dialog's skin file.
struct SkinMainSettings {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;  // key "MaskColor " (with its trailing blank)
  std::string Ctl_BackColor;
  std::string Ctl_TextColor;
  std::string Btn_TextColor;
};

// One button of section MainButtons: stem + "_Position", "_IsVisible", "_TipText", and for
// buttons with a caption "_Text"; some main-window buttons add "_Enable". A title button
// uses only the first three.
struct SkinButtonKeys {
  std::string Position;
  int IsVisible = 0;
  std::string TipText;
  std::string Text;
  int Enable = 0;
};

// One static text of section StaticText: "_Position", "_Isvisible", "_Text", "_BackColor",
// "_TextColor".
struct SkinStaticKeys {
  std::string Position;
  int Isvisible = 0;
  std::string Text;
  std::string BackColor;
  std::string TextColor;
};

// One slider of section Sliders ("_IsVisible", "_Position"); also the combo boxes of the
// main window's panels (section ComboBox, "_Isvisible").
struct SkinSliderKeys {
  int IsVisible = 0;
  std::string Position;
};

// A dialog with a skinned title bar: its main settings, two or three title buttons (slot 1
// is always Close) and its title text.
struct SkinTitleButtons {
  SkinMainSettings MainSettings;
  std::array<SkinButtonKeys, 3> Slots;  // Position, IsVisible, TipText of each title button
  int SlotCount = 0;                    // 2 or 3, set by the reader
  SkinStaticKeys Title;
};

// Section MainSettings of the playback bars' files "play.ini" and "play_ex.ini".
struct SkinPlayBarSettings {
  std::string BackImage;    // background sheet (full path)
  std::string ButtonImage;  // button sheet (full path)
  std::string MainWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;  // "MaskColor "
};

// A button of the playback bars: its place in the bar and the four rectangles of the
// button sheet that hold its normal, hover, pressed and disabled images.
struct SkinSheetButtonKeys {
  std::string Position;
  int IsVisible = 0;
  std::string TipText;
  std::string Up;
  std::string Over;
  std::string Down;
  std::string Disable;
};

// The main settings of the login-type dialogs: SkinMainSettings plus two integers that no
// key feeds (the readers set both to 0): the skin set-up's second flag and the title mode.
struct SkinDialogSettings : SkinMainSettings {
  int SecondFlag = 0;
  int TitleMode = 0;
};

// "Login_config.ini".
struct SkinLoginRecord {
  SkinButtonKeys Ok;
  SkinButtonKeys Cancel;
  SkinButtonKeys SavePassword;  // the switch (MainButtons): Position, IsVisible, TipText
  SkinStaticKeys UserName;
  SkinStaticKeys Password;
  SkinStaticKeys SavePasswordText;  // the switch's caption (StaticText "SavePassword_*")
  std::string TxtUserName_Position;
  std::string TxtPsw_Position;
  SkinDialogSettings MainSettings;
};

// "ExitSoft_config.ini" and "Unlock_config.ini" (one shape).
struct SkinUnlockRecord {
  SkinButtonKeys Ok;
  SkinButtonKeys Cancel;
  SkinStaticKeys TiltleInfo;
  SkinStaticKeys UserName;
  SkinStaticKeys Password;
  SkinStaticKeys UnlockErr;  // visibility key "UnlockErr_IsVisible"
  std::string TxtUserName_Position;
  std::string TxtPsw_Position;
  SkinDialogSettings MainSettings;
};

// "UnlockChild_config.ini".
struct SkinUnlockChildRecord {
  SkinButtonKeys Unlock;
  SkinStaticKeys TiltleInfo;
  SkinDialogSettings MainSettings;
};

// "maindlg_config.ini", section MainSettings: the four pictures, the size, the mask flag
// and the mask colour only.
struct SkinMainDialogRecord {
  std::string BackImage_Up;
  std::string BackImage_Over;
  std::string BackImage_Down;
  std::string BackImage_Disable;
  std::string MainWindow_Size;
  int IsUseMask = 0;
  std::string MaskColor;
};

// The progress bar of the progress dialog (section Progress): a static-text group
// without "_Text".
struct SkinProgressBarKeys {
  std::string Position;
  int Isvisible = 0;
  std::string BackColor;
  std::string TextColor;
};

// "Progress_config.ini". MainSettings has no Btn_TextColor here (it stays empty).
struct SkinProgressRecord {
  SkinMainSettings MainSettings;
  SkinStaticKeys Progress;
  SkinProgressBarKeys ProgressPGS;
};

// "PswModify_config.ini".
struct SkinPswModifyRecord {
  SkinButtonKeys Ok;
  SkinButtonKeys Cancel;
  SkinStaticKeys Password;
  SkinStaticKeys Password_1;
  SkinStaticKeys Password_2;
  SkinDialogSettings MainSettings;
  std::string TxtOldPsw_Text;  // a rectangle, although the key ends in "_Text"
  std::string TxtPsw_1_Position;
  std::string TxtPsw_2_Position;
  SkinStaticKeys Password_Title;
};

// "play.ini": the playback bar for record files.
struct SkinPlayBarRecord {
  SkinPlayBarSettings MainSettings;
  SkinSliderKeys StepLength;  // section Sliders
  std::string download;       // the slider's played-part picture (full path)
  std::string SliderBackImage_Up;  // thumb pictures: section Sliders, "BackImage_*"
  std::string SliderBackImage_Over;
  std::string SliderBackImage_Down;
  std::string SliderBackImage_Disable;
  SkinSheetButtonKeys Pause;
  SkinSheetButtonKeys Start;
  SkinSheetButtonKeys Stop;
  SkinSheetButtonKeys Fast;
  SkinSheetButtonKeys Slow;
  SkinButtonKeys Head;  // read but without effect: Position, IsVisible, TipText
  SkinButtonKeys Tail;
  SkinSheetButtonKeys OpenFile;
  SkinSheetButtonKeys PlayList;
};

// "play_ex.ini": the playback bar for playback by time.
struct SkinPlayBarExRecord {
  SkinPlayBarSettings MainSettings;
  SkinSheetButtonKeys Pause;
  SkinSheetButtonKeys Start;
  SkinSheetButtonKeys Stop;
  SkinSheetButtonKeys Fast;
  SkinSheetButtonKeys Slow;
};

// The seven list-view colours of section SkinStyle of the main settings file, parsed.
struct SkinListViewColors {
  COLORREF ListView_ColorBack = 0;
  COLORREF ListView_ColorSelBack = 0;
  COLORREF ListView_ColorSelText = 0;
  COLORREF ListView_ColorRow_1_Back = 0;
  COLORREF ListView_ColorRow_1_Text = 0;
  COLORREF ListView_ColorRow_2_Back = 0;
  COLORREF ListView_ColorRow_2_Text = 0;
};

}  // namespace tavix
