/*
 * Describes the general settings dialog as data: one function returns a list of controls with
 * their ids, captions, positions and styles, the other the captions of the items that carry a
 * star. The two are tied by ids and by caption text, so a starred caption reworded in one has to
 * be reworded in the other. Positions are absolute within the dialog, and a control inside a group
 * box is placed by the dialog's origin, not by the box. Nothing here reads or stores a setting.
 */
#include "View/settings/SystemConfigTemplate.h"

#include <utility>

#include "View/settings/CSystemConfigDlg.h"

namespace tavix::sysconfig {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;

// Labels and group boxes have ids of their own so that their captions can be reached.
enum Label : int {
  // Values count up from 4001, so the five groups take 4001 to 4005 and kLanguageLabel gets 4006.
  // That keeps them clear of the control ids in the dialog's header, which end at 2326. The enum
  // is local to this source, and other code gets such an id only through the starred list or the
  // template's controls.
  kGroupSystem = 4001, kGroupRecord, kGroupStart, kGroupSync, kGroupAlarm,
  kLanguageLabel, kShortKeyItemLabel, kShortKeyLabel, kRightBarLabel, kPreviewLabel,
  kPicturePathLabel, kPictureRuleLabel, kRecordPathLabel, kRecordRuleLabel, kDownloadRuleLabel,
  kRecordTimeLabel, kFreeSpaceLabel,
  kAutoSchemeLabel, kSchemeNameLabel, kAutoTaskLabel, kTaskNameLabel, kSyncTimeLabel,
  kAlarmMaxLabel, kRefreshLabel, kSecondsLabel, kAlarmWndLabel, kShowAlarmLabel,
  kEmapFileLabel, kEmapDirLabel, kDownloadPathLabel,
};

}  // namespace

// Pairs each id with its caption without the star. A check box is listed by its own id, while a
// list or edit field is listed by the label beside it, since the field itself has no caption.
// kGroupStart stands for its whole group, so the scheme, task and last-run items have no entries
// of their own. The list is built on the first call and lives until the program ends, so the
// returned reference stays valid.
const std::vector<StarredCaption>& StarredCaptions() {
  static const std::vector<StarredCaption> starred = {
      {kLanguageLabel, "Language:"},
      {kLoginAllDevice, "Login All Device"},
      {kInitDecodeCard, "Initialize Decode Card On Start"},
      {kAutoRecordPlan, "Auto Start Record Plan"},
      {kAutoLogin, "Auto Login Tavix"},
      {kShortKeyLabel, "Short Key:"},
      {kRightBarLabel, "Right Bar Outspread Default Item:"},
      {kShowAlarmLabel, "Main Dialog Show Alarm Item:"},
      {kGroupStart, "Auto Start Monitor Setting:"},
      {kAutoSyncTime, "Auto Sync PC time to device"},
      {kRefreshLabel, "Refresh Interval:"},
      {kExclusiveAlarmWnd, "Use exclusive window for alarm video"},
      {kAlarmWndLabel, "Window count for alarm video:"},
  };
  return starred;
}

ui::DialogTemplate MakeSystemConfigTemplate() {
  ui::DialogTemplate t;
  t.cx = 541;
  t.cy = 367;
  auto& c = t.controls;
  // Appends in call order, so the order of the calls below is the order of the controls in the
  // template. Leaving out the style gives 0, with no flag set.
  auto add = [&c](int id, CtrlKind kind, const char* caption, int x, int y, int cx, int cy, uint32_t style = 0) {
    c.push_back({id, kind, caption, x, y, cx, cy, style});
  };
  const CtrlKind label = CtrlKind::Static;
  const CtrlKind check = CtrlKind::CheckBox;
  const CtrlKind combo = CtrlKind::ComboDropList;
  const CtrlKind edit = CtrlKind::Edit;
  const CtrlKind button = CtrlKind::PushButton;
  const uint32_t readOnly = CtrlStyle::ReadOnly;

  // System: language, start-up switches, preview, right bar, listen port, hot keys.
  add(kGroupSystem, CtrlKind::GroupBox, "System Setting", 8, 18, 178, 250);
  add(kLanguageLabel, label, "Language:", 14, 33, 64, 10);
  add(kLanguage, combo, "", 80, 31, 100, 80);
  const std::pair<int, const char*> switches[] = {
      {kVerifyPassword, "Verify Password"},
      {kLoginAllDevice, "Login All Device"},
      {kInitDecodeCard, "Initialize Decode Card On Start"},
      {kAutoRecordPlan, "Auto Start Record Plan"},
      {kAutoShowAlarmDlg, "Auto Show Alarm Information Dialog"},
      {kAutoLogin, "Auto Login Tavix"},
      {kAutoStartup, "Auto Startup Tavix"},
      {kHealthReport, "Get All Devices Health Report Enable"},
  };
  // Eight rows of 13 units start at 49, so the last sits at 140 and ends at 151, just above the
  // preview row at 156. A ninth switch would run into that row unless everything below it moved
  // down.
  int y = 49;
  for (const auto& [id, text] : switches) {
    add(id, check, text, 14, y, 168, 11);
    y += 13;
  }
  add(kPreviewLabel, label, "Preview Picture:", 14, 157, 64, 10);
  add(kPreviewMode, check, "SystemDefault/Tavix", 80, 156, 100, 11);
  add(kRightBarLabel, label, "Right Bar Outspread Default Item:", 14, 173, 168, 10);
  add(kRightBarItem, combo, "", 80, 184, 100, 80);
  add(kListenPortLabel, label, "Initiative Register Service Listen Port:", 14, 203, 168, 10);
  add(kListenPort, edit, "", 80, 214, 50, 13);
  add(kShortKeyItemLabel, label, "Short Key Setting:", 14, 235, 64, 10);
  add(kShortKeyItem, combo, "", 80, 233, 100, 120);
  add(kShortKeyLabel, label, "Short Key:", 14, 251, 64, 10);
  add(kShortKey, CtrlKind::HotKey, "", 80, 249, 100, 13);

  // Record: folders, name rules, file length, free space.
  add(kGroupRecord, CtrlKind::GroupBox, "Record Setting", 190, 18, 180, 250);
  struct PathRow {
    int labelId;
    const char* text;
    int editId;
    int buttonId;
  };
  const PathRow paths[] = {
      {kPicturePathLabel, "Save Capture Pic Path:", kPicturePath, kPicturePathBrowse},
      {kPictureRuleLabel, "Picture FileName Rule:", kPictureRule, kPictureRuleEdit},
      {kRecordPathLabel, "Save Record Path:", kRecordPath, kRecordPathBrowse},
      {kRecordRuleLabel, "Record FileName Rule:", kRecordRule, kRecordRuleEdit},
      {kDownloadRuleLabel, "DownLoad Record FileName Rule:", kDownloadRule, kDownloadRuleEdit},
  };
  // Each row takes 33 units: the label at y, the field and its button 11 lower. Five rows starting
  // at 31 leave y at 196, and the record time and free space lines are placed from that value, so
  // they move along when a row is added or removed.
  y = 31;
  for (const PathRow& row : paths) {
    add(row.labelId, label, row.text, 196, y, 168, 10);
    // The field is read-only, so its text cannot be typed in; the button next to it is the way to
    // change it.
    add(row.editId, edit, "", 196, y + 11, 148, 13, readOnly | CtrlStyle::NoTranslate);
    add(row.buttonId, button, "...", 347, y + 11, 17, 13, CtrlStyle::NoTranslate);
    y += 33;
  }
  add(kRecordTimeLabel, label, "Record Time(Minute):", 196, y + 2, 100, 10);
  add(kRecordTime, combo, "", 300, y, 64, 120);
  add(kFreeSpaceLabel, label, "Drive Free Space Limit Size(MB):", 196, y + 22, 116, 10);
  add(kFreeSpace, edit, "", 314, y + 20, 50, 13);

  // Start-up monitoring: scheme, task, last run, last state.
  add(kGroupStart, CtrlKind::GroupBox, "Auto Start Monitor Setting:", 374, 18, 159, 108);
  add(kAutoSchemeLabel, label, "Auto Start Scheme:", 380, 32, 70, 10);
  add(kAutoScheme, check, "Yes/No", 452, 31, 75, 11);
  add(kSchemeNameLabel, label, "Scheme Name:", 380, 47, 70, 10);
  add(kSchemeName, combo, "", 452, 45, 75, 120);
  add(kAutoTaskLabel, label, "Auto Start Task:", 380, 64, 70, 10);
  add(kAutoTask, check, "Yes/No", 452, 63, 75, 11);
  add(kTaskNameLabel, label, "Task Name:", 380, 79, 70, 10);
  add(kTaskName, combo, "", 452, 77, 75, 120);
  add(kLastRun, check, "Last Run", 380, 96, 147, 11);
  add(kSaveLastState, check, "Save last monitor state", 380, 110, 147, 11);

  // Device clock synchronisation.
  add(kGroupSync, CtrlKind::GroupBox, "Device Time Sync", 374, 130, 159, 138);
  add(kAutoSyncTime, check, "Auto Sync PC time to device", 380, 144, 147, 11);
  add(kSyncTimeLabel, label, "Sync Time:", 380, 162, 50, 10);
  add(kSyncTime, CtrlKind::DateTimePicker, "", 432, 160, 70, 13);
  add(kRestartDevice, check, "Auto Restart Device", 380, 179, 147, 11);
  const char* days[] = {"SunDay", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // The ids must stay consecutive and in the order of the captions, Sunday first, because each is
  // computed as kSunday + d. Even d goes to the left column, odd d to the right, two days a row:
  // Wednesday (d = 3) lands at x 458, y 212, and Saturday (d = 6) stands alone at x 386, y 242.
  for (int d = 0; d < 7; ++d) add(kSunday + d, check, days[d], 386 + (d % 2) * 72, 197 + (d / 2) * 15, 70, 11);

  // Alarms.
  add(kGroupAlarm, CtrlKind::GroupBox, "Alarm Setting", 8, 271, 525, 63);
  add(kAlarmMaxLabel, label, "Alarm Record Max Count:", 14, 285, 94, 10);
  add(kAlarmMaxCount, edit, "", 110, 283, 44, 13);
  add(kRefreshLabel, label, "Refresh Interval:", 166, 285, 72, 10);
  add(kRefreshInterval, edit, "", 240, 283, 40, 13);
  add(kSecondsLabel, label, "sec.", 283, 285, 20, 10);
  add(kDisarmedToRecord, check, "Add disarming alarm message to the alarm record", 310, 284, 220, 11);
  add(kExclusiveAlarmWnd, check, "Use exclusive window for alarm video", 14, 301, 156, 11);
  add(kAlarmWndLabel, label, "Window count for alarm video:", 174, 302, 120, 10);
  add(kAlarmWndCount, combo, "", 296, 300, 40, 120);
  add(kAlarmOutput, check, "Alarm information output port:", 352, 301, 126, 11);
  add(kAlarmOutputPort, edit, "", 480, 300, 42, 13);
  // This star is a label of its own, right of the port field that ends at 522, and so is not in
  // the starred list.
  add(kAlarmOutputStar, label, "*", 524, 302, 6, 10, CtrlStyle::NoTranslate);
  add(kShowAlarmLabel, label, "Main Dialog Show Alarm Item:", 14, 318, 114, 10);
  add(kShowAlarm1, combo, "", 130, 316, 92, 120);
  add(kShowAlarm2, combo, "", 226, 316, 92, 120);

  // The hint line and the buttons.
  add(kPrompt, label, "", 8, 343, 400, 10, CtrlStyle::NoTranslate);
  add(kOk, CtrlKind::DefPushButton, "OK", 421, 340, 54, 15);
  add(kCancel, button, "Cancel", 479, 340, 54, 15);

  // Kept in the form, never shown.
  const uint32_t hidden = CtrlStyle::Hidden;
  // These still get real ids and entries, so code that looks them up by id finds them in the
  // template. Their 10 by 10 boxes all lie at the origin, which does not matter while they stay
  // hidden.
  add(kEmapFileLabel, label, "EMap XML File Path:", 0, 0, 10, 10, hidden);
  add(kEmapFile, edit, "", 0, 0, 10, 10, hidden | readOnly | CtrlStyle::Disabled | CtrlStyle::NoTranslate);
  add(kEmapFileBrowse, button, "...", 0, 0, 10, 10, hidden | CtrlStyle::NoTranslate);
  add(kEmapDirLabel, label, "EMap Image Root Path:", 0, 0, 10, 10, hidden);
  add(kEmapImageDir, edit, "", 0, 0, 10, 10, hidden | readOnly | CtrlStyle::Disabled | CtrlStyle::NoTranslate);
  add(kEmapImageDirBrowse, button, "...", 0, 0, 10, 10, hidden | CtrlStyle::NoTranslate);
  add(kReLogin, check, "ReLogin DisConnect Device", 0, 0, 10, 10, hidden);
  add(kDownloadPathLabel, label, "Save DownLoad Record Path:", 0, 0, 10, 10, hidden);
  add(kDownloadPath, edit, "", 0, 0, 10, 10, hidden | readOnly | CtrlStyle::NoTranslate);
  add(kDownloadPathBrowse, button, "...", 0, 0, 10, 10, hidden | CtrlStyle::NoTranslate);
  return t;
}

}  // namespace tavix::sysconfig
