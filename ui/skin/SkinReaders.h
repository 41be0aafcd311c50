#pragma once
// Readers of the dialogs' skin files: each reads its keys from one skin file into one
// record. Picture names are joined to the skin folder of the current language; flags are
// 1 only for the value 1; everything else is kept as read. A missing file, section or key
// gives the key's default; nothing is reported. Each reader has a key table (the *Keys
// functions), bound to the record it fills.
#include <string>
#include <vector>

#include "ui/skin/SkinIni.h"
#include "ui/skin/SkinKeyTable.h"
#include "ui/skin/SkinRecords.h"

namespace tavix {

// Key tables.
SkinKeyTable SkinLoginKeys(SkinLoginRecord& r);
SkinKeyTable SkinUnlockKeys(SkinUnlockRecord& r);  // exit and unlock dialogs
SkinKeyTable SkinUnlockChildKeys(SkinUnlockChildRecord& r);
SkinKeyTable SkinMainDialogKeys(SkinMainDialogRecord& r);
SkinKeyTable SkinProgressKeys(SkinProgressRecord& r);
SkinKeyTable SkinPswModifyKeys(SkinPswModifyRecord& r);
SkinKeyTable SkinPlayBarKeys(SkinPlayBarRecord& r);
SkinKeyTable SkinPlayBarExKeys(SkinPlayBarExRecord& r);
SkinKeyTable ListViewColorKeys(SkinListViewColors& r);
// A title-bar record: the ten MainSettings keys, Close in slot 1, slot2 and slot3 (empty:
// no third slot) and the title text of titleStem. Sets r.SlotCount to 2 or 3.
SkinKeyTable SkinTitleButtonsKeys(SkinTitleButtons& r, const std::string& slot2, const std::string& slot3,
                                  const std::string& titleStem);

// The title-bar readers: file, stems of slots 2 and 3 (slot 3 empty: two slots), title
// stem. LoadSkinDialogFrame serves three files; its row names the first.
struct SkinTitleReader {
  const char* reader;
  const char* file;
  const char* slot2;
  const char* slot3;
  const char* titleStem;
};
// Every title-bar reader, LoadSkinDialogFrame last.
const std::vector<SkinTitleReader>& SkinTitleReaders();
// The row of a reader ("LoadSkinUpgrade"); nullptr when there is none.
const SkinTitleReader* FindSkinTitleReader(const std::string& reader);

// The login, exit, unlock and unlock-child dialogs; the main dialog's MainSettings.
void LoadSkinLogin(const SkinIni& file, const std::string& skinFolder, SkinLoginRecord& out);
void LoadSkinExitSoft(const SkinIni& file, const std::string& skinFolder, SkinUnlockRecord& out);
void LoadSkinUnlock(const SkinIni& file, const std::string& skinFolder, SkinUnlockRecord& out);
void LoadSkinUnlockChild(const SkinIni& file, const std::string& skinFolder, SkinUnlockChildRecord& out);
void LoadSkinMainDialog(const SkinIni& file, const std::string& skinFolder, SkinMainDialogRecord& out);
// The progress dialog.
void LoadSkinProgress(const SkinIni& file, const std::string& skinFolder, SkinProgressRecord& out);
// The seven list-view colours of section SkinStyle of the main settings file, parsed.
void LoadListViewColors(const SkinIni& mainIni, SkinListViewColors& out);
// The password change dialog.
void LoadSkinPswModify(const SkinIni& file, const std::string& skinFolder, SkinPswModifyRecord& out);
// The record management dialog ("RecordMGE_config.ini") and its two playback bars
// ("play.ini", "play_ex.ini").
void LoadSkinRecordManage(const SkinIni& recordManageFile, const SkinIni& playFile, const SkinIni& playExFile,
                          const std::string& skinFolder, SkinTitleButtons& recordManage, SkinPlayBarRecord& playBar,
                          SkinPlayBarExRecord& playBarEx);

// Title-bar dialogs with Close and Minimize (title stem after the reader's name).
void LoadSkinSysCfg(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinDevMge(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinProjectEdit(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinTaskEdit(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinUserManage(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinDevCfg(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinAlarmConfig(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinUpgrade(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinDecCardManage(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinNvdManage(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinNvdOperate(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinNvdQuery(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinNvdTour(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinVornOperate(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinVornManage(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
// Title-bar dialogs with Close, SizeSwitch and Minimize.
void LoadSkinDevHealth(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinSchMge(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinAlarmPopup(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinEmap(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinEmapMge(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
void LoadSkinRecPlan(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
// The alarm-linked video dialog: Close and SizeSwitch, title "TiltleInfo".
void LoadSkinTitleInfo(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);
// The alarm plan, log query and e-map video dialogs: Close, Minimize, SizeSwitch, title "Dlg".
void LoadSkinDialogFrame(const SkinIni& file, const std::string& skinFolder, SkinTitleButtons& out);

}  // namespace tavix
