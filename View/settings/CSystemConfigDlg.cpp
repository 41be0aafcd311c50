/*
 * Shows the client settings in a dialog that is hidden, not destroyed, when it closes, and filled
 * again at each Open. A shared table binds control ids to ClientSettings members: LoadSettings
 * shows them through it and StoreValues reads them back. LoadSettings also keeps a snapshot in
 * filled_, from which StarredChanged tells whether a restart question is due. OnSave checks the
 * input first, then stores, saves and informs the host, in that order. Hot keys are edited in the
 * copy hotKeys_ and reach the core only while storing.
 */
#include "View/settings/CSystemConfigDlg.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QKeySequence>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QPalette>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "View/settings/CMultiDirDlg.h"
#include "View/settings/ISystemConfigHost.h"
#include "View/settings/SystemConfigTemplate.h"
#include "config/CClientConfig.h"
#include "config/CMonitorSchemeStore.h"
#include "config/OperatorRights.h"
#include "platform/Autostart.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CLoadBmp.h"
#include "ui/CSupperEdit.h"
#include "ui/Choosers.h"
#include "ui/ControlUtils.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/Product.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/HotKeys.h"

namespace tavix {

using namespace sysconfig;

namespace {

constexpr int kMaxPort = 65535;
constexpr int kMinPort = 1;
// OnSave's message spells out 500 and the refill text in kNumericEdits is 500 too, so the three
// have to change together.
constexpr int kMinFreeSpace = 500;
constexpr int kMinAlarmCount = 100;
// The two alarm count limits are also written out as "100 - 5000" in OnSave's message.
constexpr int kMaxAlarmCount = 5000;
constexpr int kMaxRefresh = 5000;
// Stored alarm codes that the lists leave without a selection.
constexpr int kUnselectedCodes[] = {8454, 8455, 8458};
constexpr const char* kAutostartName = "Tavix";

// OnStartChoice walks this list to clear the other boxes when one is ticked, so a new exclusive
// start choice has to be added here as well as in ApplyStartChoiceEnabling.
constexpr int kStartChoices[] = {kAutoScheme, kAutoTask, kLastRun, kSaveLastState};

struct NumericEdit {
  int id;
  const char* refill;
  int maxChars;  // 0: no limit
};
// Each refill text passes OnSave's checks: 1000 lies in 100 to 5000, 500 is the least free space,
// 0 the least interval, and both ports lie in 1 to 65535. Nine digits for the free space stay
// below the int limit of 2147483647. Five digits still allow 99999, so ValidPort has to check the
// upper limit.
constexpr NumericEdit kNumericEdits[] = {
    {kAlarmMaxCount, "1000", 0}, {kFreeSpace, "500", 9}, {kRefreshInterval, "0", 0},
    {kAlarmOutputPort, "37777", 5}, {kListenPort, "38888", 5},
};

bool On(int value) { return value == 1; }

// The virtual-key code of a Qt key; 0 when none maps to it.
uint16_t VirtualKeyOfQtKey(int qtKey) {
  // Searches the forward mapping backwards by trying the codes 1 to 255. When several codes map to
  // one Qt key, the lowest is returned. Code 0 is left out because it is the answer for no match.
  for (int vk = 1; vk < 256; ++vk) {
    if (ui::QtKeyOfVirtualKey(static_cast<uint16_t>(vk)) == qtKey) return static_cast<uint16_t>(vk);
  }
  return 0;
}

QKeySequence SequenceOf(uint16_t keyValue, uint16_t modifiers) {
  const int key = ui::QtKeyOfVirtualKey(keyValue);
  // An entry whose key has no Qt counterpart gives an empty sequence, even if it has modifiers,
  // and the key box then shows nothing.
  if (key == 0) return {};
  Qt::KeyboardModifiers qtModifiers;
  if (modifiers & ui::MOD_CONTROL) qtModifiers |= Qt::ControlModifier;
  if (modifiers & ui::MOD_ALT) qtModifiers |= Qt::AltModifier;
  if (modifiers & ui::MOD_SHIFT) qtModifiers |= Qt::ShiftModifier;
  if (modifiers & ui::MOD_WIN) qtModifiers |= Qt::MetaModifier;
  return QKeySequence(QKeyCombination(qtModifiers, static_cast<Qt::Key>(key)));
}

// The format must take a string and then an int: "%s %d !" with "Port can not be more than" and
// 65535 gives "Port can not be more than 65535 !". A result beyond 511 characters is cut.
std::string Formatted(const char* format, const std::string& text, int value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, text.c_str(), value);
  return buffer;
}

int IndexOf(const int* begin, const int* end, int value) {
  const int* found = std::find(begin, end, value);
  // The -1 for a missing value is also what the lists use for no selection, so callers have to
  // test or clamp it before using it as an index.
  return found == end ? -1 : static_cast<int>(found - begin);
}

// ---- the fields the dialog shows and stores ----

using SettingsFields = ui::FieldBindings<ClientSettings>;
using SettingsNumber = SettingsFields::Access<int64_t>;

// A switch as its box shows it: only 1 is on; the box stores 1 or 0.
SettingsNumber Switch(int ClientSettings::*member) {
  // The lambdas capture a pointer to a member, not an address inside one settings object, so the
  // same accessor works on whichever ClientSettings it is handed.
  return {[member](const ClientSettings& c) -> int64_t { return On(c.*member) ? 1 : 0; },
          [member](ClientSettings& c, const int64_t& value) { c.*member = static_cast<int>(value); }};
}

SettingsNumber SyncDay(size_t day) {
  return {[day](const ClientSettings& c) -> int64_t { return On(c.SyncTime_WeekEnable[day]) ? 1 : 0; },
          [day](ClientSettings& c, const int64_t& value) { c.SyncTime_WeekEnable[day] = static_cast<int>(value); }};
}

// The task box shows unchecked while a scheme starts.
SettingsNumber AutoStartTask() {
  // With both switches stored as 1 the task box shows 0, so these two exclusive start choices do
  // not come up ticked together.
  return {[](const ClientSettings& c) -> int64_t {
            return On(c.Tavix_AutoStartTask) && !On(c.Tavix_AutoStartScheme) ? 1 : 0;
          },
          [](ClientSettings& c, const int64_t& value) { c.Tavix_AutoStartTask = static_cast<int>(value); }};
}

// The alarm item a stored code shows: its own entry, none for the codes the lists leave
// unselected (the code is kept), the first entry for any other.
SettingsNumber AlarmItem(int ClientSettings::*member) {
  // Code 8451 shows as the third entry. Code 8454 is passed on unchanged and matches no entry, so
  // the list has no selection. An unknown code such as 9000 is shown as 8449.
  return {[member](const ClientSettings& c) -> int64_t {
            const auto& codes = CSystemConfigDlg::AlarmCodes();
            const int code = c.*member;
            const bool known = IndexOf(codes.data(), codes.data() + codes.size(), code) >= 0 ||
                               IndexOf(std::begin(kUnselectedCodes), std::end(kUnselectedCodes), code) >= 0;
            return known ? code : codes.front();
          },
          [member](ClientSettings& c, const int64_t& value) { c.*member = static_cast<int>(value); }};
}

// The clock sync time as seconds of the day, each part of it clamped into its range.
SettingsNumber SyncTime() {
  // 08:30:15 becomes 8 * 3600 + 30 * 60 + 15 = 30615. The setter gets the parts back: 30615 / 3600
  // is 8, 30615 / 60 % 60 is 30 and 30615 % 60 is 15. A stored hour of 25 is shown as 23.
  return {[](const ClientSettings& c) -> int64_t {
            return std::clamp(c.AutoSyncTime_Hour, 0, 23) * 3600 + std::clamp(c.AutoSyncTime_Minute, 0, 59) * 60 +
                   std::clamp(c.AutoSyncTime_Second, 0, 59);
          },
          [](ClientSettings& c, const int64_t& seconds) {
            c.AutoSyncTime_Hour = static_cast<int>(seconds / 3600);
            c.AutoSyncTime_Minute = static_cast<int>(seconds / 60 % 60);
            c.AutoSyncTime_Second = static_cast<int>(seconds % 60);
          }};
}

// A number OnSave checks and stores itself: shown from the settings, not read back here.
SettingsFields::Access<std::string> CheckedNumber(int ClientSettings::*member) {
  // The setter is empty on purpose: reading the table leaves the member at its old value, and
  // OnSave assigns the checked number after StoreValues.
  return {[member](const ClientSettings& c) { return std::to_string(c.*member); },
          [](ClientSettings&, const std::string&) {}};
}

template <size_t N>
std::vector<int64_t> Entries(const std::array<int, N>& values) {
  return std::vector<int64_t>(values.begin(), values.end());
}

SettingsFields MakeSettingsFields() {
  using C = ClientSettings;
  SettingsFields fields;
  fields.Text(kPicturePath, &C::CapturePicDefalutDir)
      .Text(kPictureRule, &C::CapturePicFileNameRule)
      .Text(kRecordPath, &C::RecordDefalutDir)
      .Text(kRecordRule, &C::RecordFileNameRule)
      .Text(kDownloadRule, &C::DownLoadFileNameRule)
      .Text(kEmapFile, &C::EMapFile)
      .Text(kEmapImageDir, &C::EMapImageDir);
  // These follow the plain rule of 1 or 0. The task box is bound separately below, because what it
  // shows depends on the scheme switch too.
  const std::pair<int, int C::*> switches[] = {
      {kAutoRecordPlan, &C::Tavix_AutoStartRecordPlan},
      {kAutoScheme, &C::Tavix_AutoStartScheme},
      {kLastRun, &C::Tavix_AutoStartLastRun},
      {kInitDecodeCard, &C::Tavix_AutoInitVDC},
      {kLoginAllDevice, &C::Tavix_AutoLoginDevice},
      {kAutoStartup, &C::Tavix_AutoStartup},
      {kPreviewMode, &C::PreviewPictureMode},
      {kAutoLogin, &C::TavixAutoLogin},
      {kVerifyPassword, &C::Tavix_VerifyPSW},
      {kHealthReport, &C::Tavix_ShowAllDevHealthDlg},
      {kReLogin, &C::AutoReLogin},
      {kAutoSyncTime, &C::AutoSyncDeviceTime},
      {kAutoShowAlarmDlg, &C::Tavix_AutoShowAlarmInfoDlg},
      {kDisarmedToRecord, &C::AddNotDefendAlarmInfoToRecord},
      {kSaveLastState, &C::SaveLastMonitorState},
      {kExclusiveAlarmWnd, &C::Tavix_ExclusiveWndForAlarmVideo},
      {kAlarmOutput, &C::Tavix_SupportAlarmInfoOutput},
  };
  for (const auto& [id, member] : switches) fields.Check(id, Switch(member));
  fields.Check(kAutoTask, AutoStartTask());
  // Relies on seven consecutive control ids from kSunday on, in the order of SyncTime_WeekEnable:
  // day 3 is the control kSunday + 3. OnAutoSyncChanged counts through the ids in the same way.
  for (size_t day = 0; day < 7; ++day) fields.Check(kSunday + static_cast<int>(day), SyncDay(day));
  fields.Time(kSyncTime, SyncTime());
  // Lists: the language and the right bar item are numbered from 1.
  fields.ComboIndex(kLanguage, &C::DefaultLanguage, 1)
      .ComboIndex(kRightBarItem, &C::DefaultOutSpreadItem, 1)
      .ComboValues(kRecordTime, &C::RecordTime, Entries(CSystemConfigDlg::RecordTimes()))
      .ComboIndex(kShowAlarm1, AlarmItem(&C::DevInfoShowAlarm1), Entries(CSystemConfigDlg::AlarmCodes()))
      .ComboIndex(kShowAlarm2, AlarmItem(&C::DevInfoShowAlarm2), Entries(CSystemConfigDlg::AlarmCodes()))
      .ComboValues(kAlarmWndCount, &C::Tavix_AlarmVideoSubWndCount, Entries(CSystemConfigDlg::AlarmWindowCounts()));
  const std::pair<int, int C::*> numbers[] = {
      {kFreeSpace, &C::DriveFreeSpaceLimit},          {kAlarmMaxCount, &C::MaxAlarmRecordInfo},
      {kRefreshInterval, &C::AlarmRecRefashInterval}, {kListenPort, &C::Tavix_InitiativeListenPort},
      {kAlarmOutputPort, &C::Tavix_AlarmInfoOutputPort},
  };
  for (const auto& [id, member] : numbers) fields.Text(id, CheckedNumber(member));
  return fields;
}

// Built once: the table holds no state of a dialog.
const SettingsFields& Fields() {
  static const SettingsFields fields = MakeSettingsFields();
  return fields;
}

}  // namespace

// The order is that of the alarm names in FillCombos: 8449 belongs to the first name, 8453 to the
// fifth. A code added here needs its name at the same position there.
const std::array<int, 5>& CSystemConfigDlg::AlarmCodes() {
  static const std::array<int, 5> codes{8449, 8450, 8451, 8452, 8453};
  return codes;
}

// Gives both the captions and the stored values of the list, so the two cannot drift apart: index
// 2 reads 15 and stores 15 minutes.
const std::array<int, 11>& CSystemConfigDlg::RecordTimes() {
  static const std::array<int, 11> minutes{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55};
  return minutes;
}

// The list works with positions in this table, not with the counts themselves: index 3 stands for
// 16 windows.
const std::array<int, 6>& CSystemConfigDlg::AlarmWindowCounts() {
  static const std::array<int, 6> counts{1, 4, 9, 16, 25, 36};
  return counts;
}

std::string CSystemConfigDlg::HotKeyText(uint16_t keyValue, uint16_t modifiers) {
  // The portable form does not depend on the display language or platform, so Ctrl and S give
  // "Ctrl+S" everywhere.
  return SequenceOf(keyValue, modifiers).toString(QKeySequence::PortableText).toStdString();
}

// The calls at the end depend on their order. MakeControls replaces some edits, so the input
// colours and hint filters have to come after it or the new edits would miss them. The settings go
// in last, when the controls are final.
CSystemConfigDlg::CSystemConfigDlg(ISettingsCore& core, CMonitorSchemeStore& schemes, CClientConfig& config,
                                   ISystemConfigHost& host, QWidget* parent)
    : CSkinDialog(MakeSystemConfigTemplate(), parent), core_(core), schemes_(schemes), config_(config), host_(host) {
  setObjectName(QStringLiteral("CSystemConfigDlg"));
  // The template's size is taken before the skin is bound, so that the dialog ends no smaller than
  // either. With a template 900 wide and a skin 800 wide, the dialog becomes 900 wide and the
  // close button moves 100 to the right.
  const QSize wanted = size();
  BindSkin(skin_, config_.SysCfg.MainSettings);
  const int skinWidth = width();
  resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
  // The background keeps its right part at the right edge: so does the close button.
  if (width() > skinWidth) skin_.close.move(skin_.close.x() + width() - skinWidth, skin_.close.y());
  skin_.title.SetText(Tr(config_.SysCfg.Title.Text));
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  MakeControls();
  ApplyInputColours();
  SetUpHints();
  LoadSettings();
}

// Deleting a null pointer does nothing, so this also holds when no folder list was opened.
CSystemConfigDlg::~CSystemConfigDlg() { delete dirDialog_.data(); }

void CSystemConfigDlg::MakeControls() {
  // The star marks the items that take effect only after a restart; OnSave's question refers to it
  // with "(*item)".
  for (const StarredCaption& starred : StarredCaptions()) SetItemText(starred.id, "*" + Tr(starred.english));
  // The numeric edits: digits only, their refill text when emptied, a length limit.
  for (const NumericEdit& numeric : kNumericEdits) {
    QWidget* old = GetDlgItem(numeric.id);
    if (!old) continue;
    auto* edit = new CSupperEdit(this);
    edit->setGeometry(old->geometry());
    // isHidden tells a box that was hidden on purpose from one whose dialog is just not on screen
    // yet; isVisible would be false for both.
    edit->setVisible(!old->isHidden());
    edit->SetAllowChars("0123456789");
    edit->SetAllowPaste(false);
    edit->SetDefaultText(numeric.refill);
    if (numeric.maxChars > 0) edit->SetMaxByteLength(numeric.maxChars);
    // Position and visibility have been copied by now. The old edit goes before the new one gets
    // its id, so a lookup by id cannot find two controls.
    delete old;
    TagControl(edit, numeric.id);
    ApplyControlColours(edit);
  }
  if (auto* picker = Item<ui::DateTimePicker>(kSyncTime)) {
    // Only the time of day matters here. The date is a fixed filler that gives the range its two
    // ends, and SyncSeconds reads back the time part alone.
    const QDate day(2000, 1, 1);
    picker->SetRange(QDateTime(day, QTime(0, 0, 0)), QDateTime(day, QTime(23, 59, 59)));
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  }
  if (auto* keys = Item<QKeySequenceEdit>(kShortKey)) {
    // One key, always with Ctrl.
    QObject::connect(keys, &QKeySequenceEdit::editingFinished, this, [this, keys] {
      // Keeps the key of the first chord and drops the rest: Alt+S becomes Ctrl+S, and "Ctrl+K,
      // Ctrl+S" becomes Ctrl+K. The sequence is set again only when it differs.
      const QKeySequence sequence = keys->keySequence();
      if (sequence.isEmpty()) return;
      const int key = sequence[0].key();
      const QKeySequence wanted(Qt::ControlModifier | key);
      if (sequence != wanted) keys->setKeySequence(wanted);
    });
  }
}

// Input boxes and lists in the skin's colours, drawn alike whatever the style paints them
// with; a disabled one shows its text dimmed, so that it still reads but differs.
void CSystemConfigDlg::ApplyInputColours() {
  const QColor text = CCtrlColorChange::ToQColor(CtlTextColor());
  const QColor back = CCtrlColorChange::ToQColor(CtlBackColor());
  // Halfway between text and background, plus 10: with 200 and 40 in a channel, 240 / 2 + 10 gives
  // 130.
  const QColor dimmed((text.red() + back.red()) / 2 + 10, (text.green() + back.green()) / 2 + 10,
                      (text.blue() + back.blue()) / 2 + 10);
  // The search goes down through all levels, so it also reaches the line edits that spin boxes and
  // editable lists hold inside them.
  for (QWidget* control : findChildren<QWidget*>()) {
    const bool input = qobject_cast<QComboBox*>(control) || qobject_cast<QLineEdit*>(control) ||
                       qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QKeySequenceEdit*>(control);
    if (!input) continue;
    QPalette palette = control->palette();
    // The three groups are set one by one because the style picks its colours by the widget's
    // state; only the disabled group gets the dimmed text.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      const QColor ink = group == QPalette::Disabled ? dimmed : text;
      for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button}) {
        palette.setColor(group, role, back);
      }
      for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        palette.setColor(group, role, ink);
      }
      palette.setColor(group, QPalette::PlaceholderText, dimmed);
    }
    control->setPalette(palette);
  }
}

// Putting the cursor at 0 shows the beginning of a path longer than its box, and the tooltip holds
// the full text. The tooltip is a copy, so this has to be called again after each change made by
// code.
void CSystemConfigDlg::ShowTextStart(int id) {
  if (auto* edit = Item<QLineEdit>(id)) {
    edit->setCursorPosition(0);
    edit->setToolTip(edit->text());
  }
}

void CSystemConfigDlg::SetUpHints() {
  prompt_.Init(this, kPrompt);
  const std::pair<int, const char*> hints[] = {
      {kLanguage, "Please select language!"},
      {kRecordTime, "Please select Record Time(unit:Minute)!"},
      {kPicturePath, "Please input save capture picture path!"},
      {kPictureRule, "Please set picture filename rule!"},
      {kRecordPath, "Please input save record path!"},
      {kRecordRule, "Please set record fileName rule!"},
      {kDownloadRule, "Please input downLoad record fileName rule!"},
      {kFreeSpace, "Please input drive free space limit size(unit:MB)!"},
      {kShortKeyItem, "Please set short key config!"},
      {kShortKey, "Please input short key!"},
      {kRightBarItem, "Please select right bar outspread default item!"},
      {kAlarmMaxCount, "Please input alarm max record count!"},
      {kRefreshInterval, "Please input alarm record list refresh interval!"},
      {kDisarmedToRecord, "Checked this will add disarming alarm message to the alarm record!"},
      {kShowAlarm1, "Select main dialog device info 2th line point show alarm item!"},
      {kShowAlarm2, "Select main dialog device info 3th line point show alarm item!"},
      {kSchemeName, "Select auto start scheme name!"},
      {kTaskName, "Select auto start task name!"},
      {kLastRun, "Select this will auto start last scheme or task!"},
      {kPreviewMode, "Select this Tavix will use window OS default open type preview picture!"},
      {kAutoSyncTime, "Select this Tavix will auto sync PC time to device!"},
      {kRestartDevice, "Select this Tavix will auto restart device after sync PC time to device!"},
      {kSaveLastState, "Select this Tavix will save last monitor state!"},
      {kHealthReport, "Select this Tavix will get all devices health report automatically!"},
      {kExclusiveAlarmWnd, "Check this to use exclusive window for alarm video"},
      {kAlarmWndCount, "Please select video window count for alarm"},
      {kListenPort, "Please input initiative register service listen port!"},
      {kAlarmOutput, "Check this to enable alarm information output!"},
      {kAlarmOutputPort, "Please input the port for alarm information output!"},
  };
  for (const auto& [control, hint] : hints) {
    prompt_.SetText(control, Tr(hint));
    if (QWidget* widget = GetDlgItem(control)) {
      // The filter brings the control's mouse events to eventFilter. Without mouse tracking, moves
      // would arrive only while a button is held down.
      widget->installEventFilter(this);
      widget->setMouseTracking(true);
    }
  }
}

bool CSystemConfigDlg::eventFilter(QObject* watched, QEvent* event) {
  // The event is only watched here. It still goes to the base class, whose answer decides whether
  // the control gets it.
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    if (auto* control = qobject_cast<QWidget*>(watched)) prompt_.ShowFor(control);
  }
  return CSkinDialog::eventFilter(watched, event);
}

// ---- filling ----

void CSystemConfigDlg::LoadSettings() {
  // The order matters: list entries come before the fields, since filling a list clears its
  // selection, and the snapshot comes last, since it records what the controls really show.
  const ClientSettings& c = config_;
  // 1. Only the super user changes the language, and only when there is a choice.
  EnableItem(kLanguage, IsSuperUser() && c.LanguageCount != 1);
  EnableItem(kEmapFile, false);
  EnableItem(kEmapImageDir, false);

  // 2. The lists' entries, then every field.
  FillCombos();
  Fields().Show(*this, c);
  for (int control : {kPicturePath, kPictureRule, kRecordPath, kRecordRule, kDownloadRule}) ShowTextStart(control);
  // This box is not in the field table because StoreValues may write it only for an operator with
  // the reboot right.
  CheckDlgButton(kRestartDevice, On(c.SyncTimeRestartDevice));
  // 3. Each start choice only while the others are off.
  ApplyStartChoiceEnabling();

  // 4. Hot keys, and what follows the switches and the installation.
  hotKeys_.clear();
  core_.GetHotKeys("", hotKeys_);
  if (auto* combo = Item<QComboBox>(kShortKeyItem)) {
    combo->clear();
    for (const HotKeyEntry& entry : hotKeys_) combo->addItem(QString::fromStdString(Tr(entry.name)));
  }
  // With -1 here, a selection change raised by the next call stores nothing. Otherwise the keys
  // still in the box could be written into an entry that was just loaded.
  hotKeyIndex_ = -1;
  SetCurSel(kShortKeyItem, hotKeys_.empty() ? -1 : 0);
  ShowHotKey(hotKeys_.empty() ? -1 : 0);
  // A full copy, taken before any edit, which StarredChanged compares with hotKeys_ entry by
  // entry.
  filled_.hotKeys = hotKeys_;

  EnableItem(kAlarmWndCount, On(c.Tavix_ExclusiveWndForAlarmVideo));
  // This switch decides only whether the port box is shown; the port itself is kept in
  // Tavix_InitiativeListenPort.
  const bool listenPort = On(c.Tavix_ListenPort);
  ShowItem(kListenPortLabel, listenPort);
  ShowItem(kListenPort, listenPort);
  const bool output = On(c.Tavix_ShowAlarmInfoOutputDlg);
  for (int control : {kAlarmOutput, kAlarmOutputPort, kAlarmOutputStar}) ShowItem(control, output);
  EnableItem(kAlarmOutputPort, On(c.Tavix_SupportAlarmInfoOutput));

  // 5. Scheme and task names.
  FillSchemeNames();

  // 6. The clock controls follow their switch; the lists drop as wide as their entries.
  OnAutoSyncChanged();
  for (int control : {kLanguage, kShortKeyItem, kRightBarItem, kShowAlarm1, kShowAlarm2, kRecordTime, kSchemeName,
                      kTaskName, kAlarmWndCount}) {
    FitComboDropWidth(Item<QComboBox>(control));
  }

  // The starred values as filled.
  filled_.refreshInterval = c.AlarmRecRefashInterval;
  // Selections are read back from the controls and not taken from the settings. A stored value
  // that a list does not offer gives -1 here and -1 again at the comparison, so it does not count
  // as a change.
  filled_.language = GetCurSel(kLanguage);
  filled_.rightBarItem = GetCurSel(kRightBarItem);
  filled_.alarm1 = GetCurSel(kShowAlarm1);
  filled_.alarm2 = GetCurSel(kShowAlarm2);
  filled_.autoScheme = IsDlgButtonChecked(kAutoScheme);
  filled_.autoTask = IsDlgButtonChecked(kAutoTask);
  filled_.lastRun = IsDlgButtonChecked(kLastRun);
  filled_.schemeName = GetComboText(Item<QComboBox>(kSchemeName));
  filled_.taskName = GetComboText(Item<QComboBox>(kTaskName));
  filled_.autoLogin = IsDlgButtonChecked(kAutoLogin);
  filled_.reLogin = IsDlgButtonChecked(kReLogin);
  filled_.loginAllDevice = IsDlgButtonChecked(kLoginAllDevice);
  filled_.initDecodeCard = IsDlgButtonChecked(kInitDecodeCard);
  filled_.autoRecordPlan = IsDlgButtonChecked(kAutoRecordPlan);
  filled_.autoSync = IsDlgButtonChecked(kAutoSyncTime);
  filled_.syncHour = c.AutoSyncTime_Hour;
  filled_.syncMinute = c.AutoSyncTime_Minute;
  filled_.syncSecond = c.AutoSyncTime_Second;
  filled_.exclusiveWnd = IsDlgButtonChecked(kExclusiveAlarmWnd);
  filled_.alarmWndCount = GetCurSel(kAlarmWndCount);
  filled_.autoStartup = IsDlgButtonChecked(kAutoStartup);
  filled_.healthReport = IsDlgButtonChecked(kHealthReport);
}

void CSystemConfigDlg::FillCombos() {
  const ClientSettings& c = config_;
  auto fill = [this](int id, const std::vector<std::string>& items) {
    auto* combo = Item<QComboBox>(id);
    if (!combo) return;
    combo->clear();
    for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
  };
  std::vector<std::string> languages;
  // The clamp keeps the index inside the supported range: a negative count gives no entries and a
  // count that is too large stops at kMaxLanguages.
  for (int n = 0; n < std::clamp(c.LanguageCount, 0, kMaxLanguages); ++n) {
    languages.push_back(c.LanguageName[static_cast<size_t>(n)]);
  }
  fill(kLanguage, languages);

  std::vector<std::string> minutes;
  for (int m : RecordTimes()) minutes.push_back(std::to_string(m));
  fill(kRecordTime, minutes);

  // The position is what gets stored, counted from 1: the device panel is 1, the PTZ pad 2 and the
  // PTZ panel 3. Reordering the entries would change the meaning of saved settings.
  fill(kRightBarItem, {Tr(c.DevicePanelLook.TiltleInfo.Text), Tr(c.PtzPadLook.TiltleInfo.Text),
                       Tr(c.PtzPanelLook.TiltleInfo.Text)});

  const std::vector<std::string> alarms = {Tr("External Alarm"), Tr("Motion Alarm"), Tr("Video Lost Alarm"),
                                           Tr("Shelter Alarm"), Tr("Sound Detect Alarm")};
  fill(kShowAlarm1, alarms);
  fill(kShowAlarm2, alarms);

  std::vector<std::string> counts;
  for (int n : AlarmWindowCounts()) counts.push_back(std::to_string(n));
  fill(kAlarmWndCount, counts);
}

void CSystemConfigDlg::FillSchemeNames() {
  auto fill = [this](int id, const std::vector<std::string>& names, const std::string& stored) {
    auto* combo = Item<QComboBox>(id);
    if (!combo) return;
    combo->clear();
    for (const std::string& name : names) combo->addItem(QString::fromStdString(name));
    if (names.empty()) return;
    // Without a stored name the first entry is offered. A stored name that is no longer in the
    // list leaves no selection, and StoreValues then keeps that name instead of replacing it with
    // the first entry.
    if (stored.empty()) {
      SetCurSel(id, 0);
    } else if (SelectComboText(combo, stored) < 0) {
      SetCurSel(id, -1);
    }
  };
  std::vector<MonitorProject> projects;
  schemes_.GetProjects("", projects);
  std::vector<std::string> names;
  for (const MonitorProject& project : projects) names.push_back(project.name);
  fill(kSchemeName, names, config_.Tavix_StartSchemeName);
  std::vector<MonitorTask> tasks;
  schemes_.GetTasks("", tasks);
  names.clear();
  for (const MonitorTask& task : tasks) names.push_back(task.name);
  fill(kTaskName, names, config_.Tavix_StartTaskName);
}

// Each choice is disabled by the other three but not by itself. With only the scheme box ticked,
// it and the scheme name stay enabled, so it can be unticked again, which frees the others.
void CSystemConfigDlg::ApplyStartChoiceEnabling() {
  const bool scheme = IsDlgButtonChecked(kAutoScheme) == 1;
  const bool task = IsDlgButtonChecked(kAutoTask) == 1;
  const bool lastRun = IsDlgButtonChecked(kLastRun) == 1;
  const bool lastState = IsDlgButtonChecked(kSaveLastState) == 1;
  EnableItem(kAutoScheme, !lastRun && !lastState && !task);
  EnableItem(kSchemeName, !lastRun && !lastState && !task);
  EnableItem(kAutoTask, !lastRun && !lastState && !scheme);
  EnableItem(kTaskName, !lastRun && !lastState && !scheme);
  EnableItem(kSaveLastState, !scheme && !task && !lastRun);
  EnableItem(kLastRun, !scheme && !task && !lastState);
}

// ---- hot keys ----

void CSystemConfigDlg::ShowHotKey(int index) {
  auto* keys = Item<QKeySequenceEdit>(kShortKey);
  // The index is noted even when it is out of range. With -1 the box is emptied and
  // StoreShownHotKey then does nothing.
  hotKeyIndex_ = index;
  if (!keys) return;
  if (index < 0 || index >= static_cast<int>(hotKeys_.size())) {
    keys->clear();
    return;
  }
  const HotKeyEntry& entry = hotKeys_[static_cast<size_t>(index)];
  keys->setKeySequence(SequenceOf(entry.keyValue, entry.keyModifiers));
}

// Writes only into the dialog's copy of the hot keys; the core gets them in StoreValues.
void CSystemConfigDlg::StoreShownHotKey() {
  auto* keys = Item<QKeySequenceEdit>(kShortKey);
  if (!keys || hotKeyIndex_ < 0 || hotKeyIndex_ >= static_cast<int>(hotKeys_.size())) return;
  HotKeyEntry& entry = hotKeys_[static_cast<size_t>(hotKeyIndex_)];
  const QKeySequence sequence = keys->keySequence();
  // A key without a virtual-key code is treated like an empty box: both end as 0, and the entry
  // loses its code, modifiers and text together.
  const uint16_t key = sequence.isEmpty() ? 0 : VirtualKeyOfQtKey(sequence[0].key());
  if (key == 0) {
    entry.keyValue = 0;
    entry.keyModifiers = 0;
    entry.keyText.clear();
    return;
  }
  // Only Ctrl combinations: any other becomes Ctrl and the key.
  entry.keyValue = key;
  entry.keyModifiers = ui::MOD_CONTROL;
  entry.keyText = HotKeyText(entry.keyValue, entry.keyModifiers);
}

void CSystemConfigDlg::OnShortKeyItemChanged() {
  // The key in the box is stored under the old index first. ShowHotKey replaces both the index and
  // the box, so the other way round the user's input would be lost.
  StoreShownHotKey();
  ShowHotKey(GetCurSel(kShortKeyItem));
}

// ---- control handlers ----

void CSystemConfigDlg::OnStartChoice(int box) {
  // Only ticking clears the other choices; unticking leaves them alone. The enabling is worked out
  // again in both cases.
  if (IsDlgButtonChecked(box) == 1) {
    for (int other : kStartChoices) {
      if (other != box) CheckDlgButton(other, 0);
    }
  }
  ApplyStartChoiceEnabling();
}

void CSystemConfigDlg::OnAutoSyncChanged() {
  const bool on = IsDlgButtonChecked(kAutoSyncTime) == 1;
  // Only the enabling changes. The time and the ticked days stay in their controls, so switching
  // off and on again brings them back.
  EnableItem(kSyncTime, on);
  for (int d = 0; d < 7; ++d) EnableItem(kSunday + d, on);
  // Restarting devices after the clock is set needs the reboot right.
  EnableItem(kRestartDevice, on && HasRight(RIGHT_DEVICE_REBOOT));
}

void CSystemConfigDlg::OnExclusiveAlarmWndChanged() {
  const bool on = IsDlgButtonChecked(kExclusiveAlarmWnd) == 1;
  // No selection happens when the stored count is not offered. A count of 9 gives index 2; a count
  // of 5 gives -1, which max turns into 0, the entry for one window.
  if (on && GetCurSel(kAlarmWndCount) < 0) {
    const auto& counts = AlarmWindowCounts();
    const int index = IndexOf(counts.data(), counts.data() + counts.size(), config_.Tavix_AlarmVideoSubWndCount);
    SetCurSel(kAlarmWndCount, std::max(index, 0));
  }
  EnableItem(kAlarmWndCount, on);
}

void CSystemConfigDlg::OnAlarmOutputChanged() { EnableItem(kAlarmOutputPort, IsDlgButtonChecked(kAlarmOutput) == 1); }

void CSystemConfigDlg::OnBrowsePicturePath() {
  const std::string folder = BrowseForFolder(this, Tr("Save Pic Directory:"), Tr("Select save pic directory faild!"));
  if (folder.empty()) return;
  // The stored path ends with a slash: /pics becomes /pics/, while a path that already ends with
  // one stays as it is.
  SetItemText(kPicturePath, folder.back() == '/' ? folder : folder + "/");
  ShowTextStart(kPicturePath);
}

void CSystemConfigDlg::OnBrowseRecordPath() {
  std::string list = GetItemText(kRecordPath);
  // Brings the text into the folder dialog's form, in which each folder ends with ';': "/a;/b"
  // becomes "/a;/b;".
  if (!list.empty() && list.back() != ';') list += ";";
  delete dirDialog_.data();
  dirDialog_ = new CMultiDirDlg(this);
  dirDialog_->SetDirectories(list);
  const int result = dirDialog_->Run();
  // Run handles events until the folder dialog ends, so the pointer is tested again before the
  // text is read from it.
  if (dirDialog_ && result == platform::IDOK) {
    SetItemText(kRecordPath, dirDialog_->Directories());
    ShowTextStart(kRecordPath);
  }
  delete dirDialog_.data();
}

// Splits the rule into a body and its extension, lets the host edit the body alone and joins them
// again. The picture rule "cam1.jpg" gives the body "cam1" and the extension ".JPG"; after an edit
// to "cam2" the box shows "cam2.JPG".
void CSystemConfigDlg::OnEditRule(int button) {
  // The edit, the extensions it may end with, and the tokens offered.
  const bool picture = button == kPictureRuleEdit;
  const int edit = picture ? kPictureRule : button == kRecordRuleEdit ? kRecordRule : kDownloadRule;
  const std::string rule = GetItemText(edit);
  std::string extension;
  std::string body = rule;
  // The length test is needed because size() is unsigned: for three characters, size() - 4 would
  // wrap to a huge position and substr would throw.
  const std::string tail = rule.size() >= 4 ? rule.substr(rule.size() - 4) : std::string();
  if (picture) {
    std::string upper = tail;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    if (upper == ".BMP" || upper == ".JPG") {
      extension = upper;
      body = rule.substr(0, rule.size() - 4);
    }
  } else {
    std::string lower = tail;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // Unlike a picture rule, a recording or download rule gets its extension even when it had
    // none: the download rule "cam1" comes back as "cam1.tvr".
    extension = button == kRecordRuleEdit ? ".Tvr" : ".tvr";
    if (lower == ".tvr") body = rule.substr(0, rule.size() - 4);
  }
  std::array<int, 11> enables{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  if (button != kRecordRuleEdit) enables[9] = 0;  // no alarm information token
  std::string edited = body;
  if (!host_.EditFileNameRule(edited, enables)) return;
  // A picture rule that ended in neither picture extension keeps its text.
  if (picture && extension.empty()) return;
  SetItemText(edit, edited + extension);
  ShowTextStart(edit);
}

void CSystemConfigDlg::OnCommand(int id, int code) {
  // A changed selection is not a click, so it has to be handled before the test below drops the
  // other codes.
  if (id == kShortKeyItem && code == kSelChange) {
    OnShortKeyItemChanged();
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kOk: OnSave(); break;
    case kCancel:
    // Cancel and the close button act alike: nothing is stored, and the next Open fills the
    // controls from the settings again.
    case kClose: OnClose(); break;
    case kPicturePathBrowse: OnBrowsePicturePath(); break;
    case kRecordPathBrowse: OnBrowseRecordPath(); break;
    case kPictureRuleEdit:
    case kRecordRuleEdit:
    case kDownloadRuleEdit: OnEditRule(id); break;
    case kAutoScheme:
    case kAutoTask:
    case kLastRun:
    case kSaveLastState: OnStartChoice(id); break;
    case kAutoSyncTime: OnAutoSyncChanged(); break;
    case kExclusiveAlarmWnd: OnExclusiveAlarmWndChanged(); break;
    case kAlarmOutput: OnAlarmOutputChanged(); break;
    default: break;
  }
}

void CSystemConfigDlg::Open() {
  // Filling again at each opening drops edits that were left behind when the dialog was last
  // closed without OK.
  LoadSettings();
  hide();
  if (parentWidget()) CenterWindowOnMonitor(parentWidget()->window(), this);
  show();
  raise();
}

void CSystemConfigDlg::OnClose() {
  // Ending the folder dialog with IDCANCEL lets OnBrowseRecordPath return without touching the
  // record path.
  if (dirDialog_ && dirDialog_->isVisible()) dirDialog_->done(platform::IDCANCEL);
  host_.CloseFileNameRuleEditor();
  hide();
}

// ---- OK ----

int CSystemConfigDlg::Message(const std::string& text, uint32_t type) { return ShowMessage(text, type); }

// Hands the condition back unchanged, so a caller can show the message and leave in one statement.
bool CSystemConfigDlg::Check(bool ok, const std::string& message) {
  if (!ok) Message(message, platform::MB_OK | platform::MB_ICONINFORMATION);
  return ok;
}

// A shown, enabled port box must hold 1 to 65535; another keeps the stored port when it
// holds none.
bool CSystemConfigDlg::ValidPort(int id, int& port) {
  QWidget* box = GetDlgItem(id);
  bool ok = false;
  const int value = GetDlgItemInt(id, &ok, false);
  const bool usable = ok && value >= kMinPort && value <= kMaxPort;
  // A box the user cannot reach must not block saving. Its number is taken when usable; otherwise
  // port keeps the value the caller put in, and no message appears.
  if (!box || box->isHidden() || !box->isEnabled()) {
    if (usable) port = value;
    return true;
  }
  // 70000 gets the upper limit message. 0 and a text that is no number fall through to the lower
  // limit message.
  if (ok && value > kMaxPort) {
    return Check(false, Formatted("%s %d !", Tr("Port can not be more than"), kMaxPort));
  }
  if (!usable) {
    return Check(false, Formatted("%s %d !", Tr("Port can not be less than"), kMinPort));
  }
  port = value;
  return true;
}

int CSystemConfigDlg::SyncSeconds() const {
  auto* picker = Item<ui::DateTimePicker>(kSyncTime);
  // A missing picker or date gives 0, the same answer as midnight.
  if (!picker || !picker->HasDate()) return 0;
  const QTime time = picker->GetDate().time();
  return time.hour() * 3600 + time.minute() * 60 + time.second();
}

// Compares the controls with the snapshot from LoadSettings and stops at the first difference.
// OnSave asks about the restart only when this is true.
bool CSystemConfigDlg::StarredChanged() const {
  const ClientSettings& c = config_;
  if (hotKeys_.size() != filled_.hotKeys.size()) return true;
  for (size_t i = 0; i < hotKeys_.size(); ++i) {
    const HotKeyEntry& a = hotKeys_[i];
    const HotKeyEntry& b = filled_.hotKeys[i];
    if (a.name != b.name || a.keyText != b.keyText || a.keyValue != b.keyValue || a.keyModifiers != b.keyModifiers) {
      return true;
    }
  }
  bool ok = false;
  // OnSave has already refused an unreadable interval before it calls this, so ok needs no test.
  if (GetDlgItemInt(kRefreshInterval, &ok) != filled_.refreshInterval) return true;
  if (GetCurSel(kLanguage) != filled_.language || GetCurSel(kRightBarItem) != filled_.rightBarItem) return true;
  if (GetCurSel(kShowAlarm1) != filled_.alarm1 || GetCurSel(kShowAlarm2) != filled_.alarm2) return true;
  const int scheme = IsDlgButtonChecked(kAutoScheme), task = IsDlgButtonChecked(kAutoTask);
  if (scheme != filled_.autoScheme || task != filled_.autoTask || IsDlgButtonChecked(kLastRun) != filled_.lastRun) {
    return true;
  }
  // The names count only while their start choice is ticked; another name behind an unticked box
  // does not bring up the restart question.
  if (scheme == 1 && GetComboText(Item<QComboBox>(kSchemeName)) != filled_.schemeName) return true;
  if (task == 1 && GetComboText(Item<QComboBox>(kTaskName)) != filled_.taskName) return true;
  if (IsDlgButtonChecked(kAutoLogin) != filled_.autoLogin || IsDlgButtonChecked(kReLogin) != filled_.reLogin ||
      IsDlgButtonChecked(kLoginAllDevice) != filled_.loginAllDevice ||
      IsDlgButtonChecked(kInitDecodeCard) != filled_.initDecodeCard ||
      IsDlgButtonChecked(kAutoRecordPlan) != filled_.autoRecordPlan) {
    return true;
  }
  const int sync = IsDlgButtonChecked(kAutoSyncTime);
  if (sync != filled_.autoSync) return true;
  // The time is compared only while the clock sync is on, as seconds of the day on both sides.
  if (sync == 1 &&
      SyncSeconds() != filled_.syncHour * 3600 + filled_.syncMinute * 60 + filled_.syncSecond) {
    return true;
  }
  if (IsDlgButtonChecked(kExclusiveAlarmWnd) != filled_.exclusiveWnd ||
      GetCurSel(kAlarmWndCount) != filled_.alarmWndCount) {
    return true;
  }
  // The two output values are compared with the settings themselves. That works because OnSave
  // calls this before StoreValues, while config_ still holds the old values.
  if (IsDlgButtonChecked(kAlarmOutput) != (On(c.Tavix_SupportAlarmInfoOutput) ? 1 : 0)) return true;
  if (GetDlgItemInt(kAlarmOutputPort, &ok, false) != c.Tavix_AlarmInfoOutputPort) return true;
  return false;
}

// Each return of false lies before StoreValues, so a refused input or a declined question leaves
// the settings unchanged and the dialog open. Only the hot key copy may already have taken the key
// on show.
bool CSystemConfigDlg::OnSave() {
  // 1. Ports.
  int listenPort = config_.Tavix_InitiativeListenPort;
  // Both ports start from their stored values, so a hidden or disabled box without a usable number
  // leaves them as they were.
  int outputPort = config_.Tavix_AlarmInfoOutputPort;
  if (!ValidPort(kListenPort, listenPort) || !ValidPort(kAlarmOutputPort, outputPort)) return false;
  // 2. Folders and rules.
  const std::pair<int, const char*> required[] = {
      {kRecordPath, "Record video path can't be empty!"},
      {kRecordRule, "Record video file name rule can't be empty!"},
      {kPicturePath, "Capture pic path can't be empty!"},
      {kPictureRule, "Capture pic file name rule can't be empty!"},
      {kDownloadRule, "Download file name rule can't be empty!"},
      {kEmapFile, "EMAP xml file name can't be empty!"},
      {kEmapImageDir, "EMAP images file path can't be empty!"},
  };
  // The first empty box ends the save, so the user sees one message at a time, in the order of
  // this table.
  for (const auto& [control, text] : required) {
    if (!Check(!GetItemText(control).empty(), Tr(text))) return false;
  }
  // 3 to 5. Numbers.
  bool ok = false;
  const int freeSpace = GetDlgItemInt(kFreeSpace, &ok);
  if (!Check(ok && freeSpace >= kMinFreeSpace, Tr("Device free minimum capacity value must be more than 500!"))) {
    return false;
  }
  const int alarmCount = GetDlgItemInt(kAlarmMaxCount, &ok);
  if (!Check(ok && alarmCount >= kMinAlarmCount && alarmCount <= kMaxAlarmCount,
             Tr("Alarm record count between 100 - 5000!"))) {
    return false;
  }
  const int refresh = GetDlgItemInt(kRefreshInterval, &ok);
  if (!Check(ok && refresh >= 0 && refresh <= kMaxRefresh, Tr("Refresh interval between 0 - 5000!"))) return false;
  // 6. The hot key on show goes into its entry.
  StoreShownHotKey();
  // 7. Without a language nothing can be stored.
  if (GetCurSel(kLanguage) < 0) return false;
  // 8. Starred items take effect at the next start: ask first.
  if (StarredChanged()) {
    const std::string text = Tr("Are you sure to save config?") + "\r\n" +
                             Tr("The new configuration does not take effect until you restart Tavix!(*item)");
    if (Message(text, platform::MB_OKCANCEL | platform::MB_ICONINFORMATION) != platform::IDOK) return false;
  }

  // 9 to 11. Store.
  const int oldLanguage = config_.DefaultLanguage;
  // The old language had to be read before this call, which overwrites DefaultLanguage. The
  // checked numbers follow it because the field table leaves those five members alone.
  StoreValues();
  config_.Tavix_InitiativeListenPort = listenPort;
  config_.Tavix_AlarmInfoOutputPort = outputPort;
  config_.DriveFreeSpaceLimit = freeSpace;
  config_.MaxAlarmRecordInfo = alarmCount;
  config_.AlarmRecRefashInterval = refresh;
  ApplyAutostart();

  // 12. The health switch: the start-up worker restarts its job on its own time.
  config_.Tavix_ShowAllDevHealthDlg = IsDlgButtonChecked(kHealthReport) == 1 ? 1 : 0;
  // The job is restarted only when the switch differs from what the dialog showed when filled, so
  // saving something else does not disturb it.
  if (IsDlgButtonChecked(kHealthReport) != filled_.healthReport) {
    host_.RestartHealthJob(config_.Tavix_ShowAllDevHealthDlg == 1);
    host_.RefreshHealthViews();
  }

  // 13 to 16. Save, apply, announce, hide.
  config_.SaveGeneral();
  // The announcements come after the settings have been changed and saved, so a receiver that
  // reads them finds the new values.
  core_.SetRecentAlarmCapacity(alarmCount);
  host_.HotKeysChanged();
  if (config_.DefaultLanguage != oldLanguage) host_.LanguageChanged(config_.DefaultLanguage);
  const std::string notice = Tr(config_.SysCfg.Title.Text) + " " + Tr("Save succeed!");
  host_.PopupNotice(Tr("Prompt:"), notice);
  core_.WriteAppLog(0, 2, notice, "", 0, 0, 0, 0, 0, 0, 0);
  hide();
  return true;
}

void CSystemConfigDlg::StoreValues() {
  ClientSettings& c = config_;
  // Each entry is handed over, changed or not, under its own name.
  for (const HotKeyEntry& entry : hotKeys_) core_.SetHotKeys(entry.name, entry);
  // Texts, boxes, lists and the clock take every value; a list without a selection, or
  // with a value it does not offer, keeps the stored one.
  if (const ui::FieldError error = Fields().Read(*this, c)) {
    // A refused field does not end the save: the assignments below and those in OnSave still run.
    TAVIX_LOG_ERROR("settings field " + error.field + " refused its value; none stored");
  }
  // A list without a selection keeps the stored name, which is how a name that has left the store
  // survives a save.
  if (GetCurSel(kSchemeName) >= 0) c.Tavix_StartSchemeName = GetComboText(Item<QComboBox>(kSchemeName));
  if (GetCurSel(kTaskName) >= 0) c.Tavix_StartTaskName = GetComboText(Item<QComboBox>(kTaskName));
  // Only an operator who may reboot devices changes the restart after the clock sync.
  if (HasRight(RIGHT_DEVICE_REBOOT)) c.SyncTimeRestartDevice = IsDlgButtonChecked(kRestartDevice) == 1 ? 1 : 0;
  // Without a count selected the alarm video takes one window.
  const int count = GetCurSel(kAlarmWndCount);
  // Overrides the field table, which keeps the stored count when nothing is selected, so it has to
  // come after the read. The upper test keeps the index within the table.
  if (count < 0 || count >= static_cast<int>(AlarmWindowCounts().size())) c.Tavix_AlarmVideoSubWndCount = 1;
}

void CSystemConfigDlg::ApplyAutostart() {
  // Uses the value that StoreValues has just written, so it must run after it. The call is made
  // for off as well, which removes the entry; a failure is only logged and the save goes on.
  const bool on = config_.Tavix_AutoStartup == 1;
  if (!platform::SetAutostartEntry(kAutostartName, host_.ProgramPath(), "", on)) {
    TAVIX_LOG_WARN(std::string("autostart entry could not be ") + (on ? "written" : "removed"));
  }
}

}  // namespace tavix
