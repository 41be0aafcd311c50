/*
 * Shows and saves the device's general settings, with a device clock that ticks on screen. Load
 * reads the records, ResetControls refills the lists to suit the device, and ToControls puts the
 * values in; OnSave goes the other way through FromControls and then reads the result back. page_
 * is the shared state: the settings, the daylight-saving rule and the running time all live in it,
 * while the DVR ID has its own record. The one-second timer moves the time on and corrects the
 * number edits; it pauses while a picker has the focus and stops when the page is hidden.
 */
#include "controls/paramdesk/pages/CGeneralPage.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <algorithm>
#include <charconv>
#include <cstring>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/GeneralPageModel.h"
#include "controls/paramdesk/pages/CDstDlg.h"
#include "ui/base/DateRange.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// Commands 15 and 17 are both given the whole page_ record, command 16 just its deviceTime, and 18
// and 27 have records of their own.
constexpr int kPageGeneral = 15;
constexpr int kPageTime = 16;
constexpr int kPageDst = 17;
constexpr int kPageLanguages = 18;
constexpr int kPageDvrId = 27;

// The template's texts are the English keys; the page translates them once made.
ui::DialogTemplate GeneralTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  using G = CGeneralPage;
  const ui::FormBuilder f({}, ui::FormLook{2, 10, 13, 11, 60});
  ui::DialogTemplate t;
  t.caption = "GENERAL";
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {2000, K::GroupBox, "GENERAL", 4, 2, 322, 244},
      f.Label(2001, "System Time", {12, 16, 80}),
      {G::kDatePicker, K::DateTimePicker, "", 96, 16, 62, 13},
      {G::kTimePicker, K::DateTimePicker, "", 162, 16, 50, 13},
      {G::kSaveTime, K::PushButton, "Save", 216, 15, 48, 14},
      {G::kSyncPc, K::PushButton, "Sync PC", 268, 15, 50, 14},
      f.Label(2002, "Date Format", {12, 36, 80}),
      f.List(G::kDateFormat, {96, 36, 110}),
      f.Label(2003, "Date Separator", {12, 54, 80}),
      f.List(G::kDateSeparator, {96, 54, 110}),
      f.Label(2004, "Time Format", {12, 72, 80}),
      f.List(G::kTimeFormat, {96, 72, 110}),
      f.Label(G::kLanguageLabel, "Language", {12, 90, 80}, S::Hidden),
      f.List(G::kLanguage, {96, 90, 110}, S::Hidden),
      f.Label(2005, "HDD Full", {12, 108, 80}),
      f.List(G::kHddFull, {96, 108, 110}),
      f.Label(2006, "Pack Duration", {12, 126, 80}),
      f.Edit(G::kPackDuration, {96, 126, 40}, S::Number),
      f.Label(2007, "Minute", {140, 126, 40}),
      f.Label(2008, "DevNo", {12, 144, 80}),
      f.Edit(G::kDeviceNumber, {96, 144, 40}, S::Number),
      f.Label(2009, "Video Standard", {12, 162, 80}),
      f.List(G::kVideoStandard, {96, 162, 110}),
      f.Label(G::kDvrIdLabel, "DVR ID", {12, 180, 80}, S::Hidden),
      f.Edit(G::kDvrId, {96, 180, 110}, S::Hidden),
      f.Check(G::kDst, "DST", {12, 200, 60, 12}, S::Hidden),
      {G::kDstSet, K::PushButton, "Set", 96, 199, 48, 14, S::Hidden},
      {G::kRefresh, K::PushButton, "Refresh", 212, 226, 50, 14},
      {G::kSave, K::PushButton, "Save", 268, 226, 50, 14},
  };
  return t;
}

// Appends without clearing, so ResetControls empties the lists first. Each item keeps its number
// as data, from which the language and the video standard are selected and read back.
void Fill(QComboBox* box, const std::vector<general::Item>& items, const PageContext& c, bool translate = true) {
  if (!box) return;
  for (const general::Item& item : items) {
    box->addItem(QString::fromStdString(translate ? c.T(item.first) : item.first), item.second);
  }
}

// The pickers' date from the device clock, which the page keeps in the supported dates.
QDateTime PickerTime(const DeviceTimeRecord& t) {
  return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

// A number edit's value: its decimal text with blanks around it, 0 for any other text.
int NumberOrZero(const std::string& text) {
  // " 12 " gives 12, while "12a", "-5", an empty text and a number too large for 32 bits give 0.
  // The blank check covers last as well: if there is a first character that is not blank, there is
  // a last one.
  const size_t first = text.find_first_not_of(" \t");
  const size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return 0;
  uint32_t value = 0;
  const char* end = text.data() + last + 1;
  const auto [at, error] = std::from_chars(text.data() + first, end, value);
  return error == std::errc() && at == end ? static_cast<int>(value) : 0;
}

// The page's fields (the video standard is the page's own, see ToControls); the DVR ID
// stands in its own record. The numbers are never refused: they are held to their bounds.
ui::FieldBindings<GeneralPageRecord> GeneralFields(DvrIdRecord& dvrId, int maxPackMinutes) {
  using R = GeneralPageRecord;
  using G = CGeneralPage;
  // The pack duration is stored in one byte, so a configured limit above 255 is cut here. Without
  // this, 300 minutes would be stored as 44.
  const int packLimit = std::min(maxPackMinutes, 255);
  // The DVR ID accessors hold a reference to dvrId, so the bindings must not outlive it;
  // ToControls and FromControls build them afresh for each use.
  ui::FieldBindings<R> b;
  b.Check(G::kDst, &R::dstEnable)
      .ComboIndex(G::kDateFormat, &R::dateFormat)
      .ComboIndex(G::kDateSeparator, &R::dateSeparator)
      .ComboIndex(G::kTimeFormat, &R::timeFormat)
      .ComboIndex(G::kHddFull, &R::hddFullAction)
      .ComboData(G::kLanguage, &R::languageId)
      .Text(G::kDvrId, ui::FieldAccess<R, std::string>{
                           [&dvrId](const R&) {
                             // The length is bounded because the text may fill the field with no
                             // terminator.
                             return std::string(dvrId.dvrIdText, strnlen(dvrId.dvrIdText, sizeof dvrId.dvrIdText));
                           },
                           [&dvrId](R&, const std::string& text) {
                             // Clearing first keeps the tail of a longer old ID from surviving
                             // behind a shorter new one. The copy itself checks nothing, so
                             // kDvrIdBytes must not exceed the size of the field.
                             std::memset(dvrId.dvrIdText, 0, sizeof dvrId.dvrIdText);
                             const std::string id = Utf8TruncateBytes(text, general::kDvrIdBytes);
                             std::memcpy(dvrId.dvrIdText, id.data(), id.size());
                           }})
      .Text(G::kPackDuration, ui::FieldAccess<R, std::string>{
                                  [](const R& r) { return std::to_string(r.packDurationMin); },
                                  [packLimit](R& r, const std::string& text) {
                                    r.packDurationMin =
                                        static_cast<uint8_t>(general::BoundPackMinutes(NumberOrZero(text), packLimit));
                                  }})
      .Text(G::kDeviceNumber, ui::FieldAccess<R, std::string>{
                                  [](const R& r) { return std::to_string(ui::field_detail::LoadMember(r, &R::deviceNumber)); },
                                  [](R& r, const std::string& text) {
                                    const auto number = static_cast<uint16_t>(general::BoundDeviceNumber(NumberOrZero(text)));
                                    ui::field_detail::StoreMember(r, &R::deviceNumber, number);
                                  }});
  return b;
}

}  // namespace

CGeneralPage::CGeneralPage(QWidget* parent, PageContext context)
    : CParamPage(GeneralTemplate(), kDialogId, parent, context) {
  if (Context().lang) helpers::TranslateWindow(this, *Context().lang);
  LimitText(kPackDuration, 3);
  LimitText(kDeviceNumber, 3);
  if (CCfgManager* m = Context().manager) {
    maxPackMinutes_ = m->GetConfigInt("CfgFunction", "FUNC_General_timerestrict", general::kDefaultMaxPackMinutes);
    longDvrId_ = m->GetSwitchDefaultOff("CfgFunction", "FUNC_DVR_Base_2_608") != 0;
  }
  ShowItem(kDvrIdLabel, longDvrId_);
  ShowItem(kDvrId, longDvrId_);
  LimitText(kDvrId, longDvrId_ ? 63 : 16);
  // The two arguments are only probes: the second lies just past the last supported year, so that
  // BoundDeviceTime brings it back to the latest time the pickers may show.
  const QDateTime first = PickerTime(general::BoundDeviceTime({kFirstSupportedYear, 1, 1, 0, 0, 0}));
  const QDateTime last = PickerTime(general::BoundDeviceTime({kLastSupportedYear + 1, 1, 1, 0, 0, 0}));
  if (auto* date = Item<ui::DateTimePicker>(kDatePicker)) {
    date->SetRange(first, last);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  if (auto* time = Item<ui::DateTimePicker>(kTimePicker)) {
    time->SetRange(first, last);
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  }
  clock_ = [] { return QDateTime::currentDateTime(); };
  clock1s_.setInterval(1000);
  QObject::connect(&clock1s_, &QTimer::timeout, this, [this] { OnClockTimer(); });
  for (int id : {kDatePicker, kTimePicker}) {
    if (QWidget* picker = GetDlgItem(id)) picker->installEventFilter(this);
  }
}

// The pickers outlive this part of the page: their last focus events must not reach it.
CGeneralPage::~CGeneralPage() {
  clock1s_.stop();
  for (int id : {kDatePicker, kTimePicker}) {
    if (QWidget* picker = GetDlgItem(id)) picker->removeEventFilter(this);
  }
}

void CGeneralPage::StartClock() {
  // The check keeps a picker that loses the focus from starting the clock on a page with no data.
  if (loaded_) clock1s_.start();
}

void CGeneralPage::OnClockTimer() {
  // An empty or zero duration turns into 1 and one above the limit into the limit at the next
  // tick, not at the keystroke, so a field can be cleared and retyped in between.
  const int minutes = NumberOrZero(GetItemText(kPackDuration));
  if (minutes == 0) SetItemText(kPackDuration, "1");
  else if (minutes > maxPackMinutes_) SetItemText(kPackDuration, std::to_string(static_cast<uint32_t>(maxPackMinutes_)));
  if (NumberOrZero(GetItemText(kDeviceNumber)) > general::kMaxDeviceNumber) {
    SetItemText(kDeviceNumber, std::to_string(general::kMaxDeviceNumber));
  }
  // The time is shown first and moved on afterwards, so between ticks the record is one second
  // ahead: with 12:00:05 on screen it already holds 12:00:06.
  ShowTime();
  page_.deviceTime = general::NextSecond(page_.deviceTime);
}

// A picker being edited holds the clock; leaving it takes its value as the device time.
bool CGeneralPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    clock1s_.stop();
  } else if (event->type() == QEvent::FocusOut) {
    // The picker is read before the clock restarts; otherwise the next tick would overwrite the
    // edited value with the old time. Going from one picker to the other restarts the clock and
    // stops it again at once.
    ReadTime();
    StartClock();
  }
  return CParamPage::eventFilter(watched, event);
}

void CGeneralPage::hideEvent(QHideEvent* event) {
  clock1s_.stop();
  CParamPage::hideEvent(event);
}

// Number edits keep only digits; the DVR ID is cut to its byte width at a character end.
void CGeneralPage::FilterEdit(int id) {
  if (filtering_) return;
  const std::string text = GetItemText(id);
  const std::string kept = id == kDvrId ? Utf8TruncateBytes(text, general::kDvrIdBytes) : general::KeepDigits(text);
  if (kept == text) return;
  auto* edit = Item<QLineEdit>(id);
  const int caret = edit ? edit->cursorPosition() : 0;
  // Setting the text can report another edit change, which would lead back here; the flag ends
  // that second call at the top.
  filtering_ = true;
  SetItemText(id, kept);
  filtering_ = false;
  if (!edit) return;
  // Caret positions count QString characters, not UTF-8 bytes: "é" takes two bytes but one
  // position.
  const int length = static_cast<int>(QString::fromStdString(kept).size());
  edit->setCursorPosition(id == kDvrId ? length : std::min(caret, length));
  if (id == kDvrId) edit->setFocus();
}

void CGeneralPage::OnDst() {
  CDstDlg dialog(this, Context());
  // The dialog gets a pointer to the rule inside page_ and its result is not looked at. The rule
  // goes to the device with the next OnSave.
  dialog.SetRecord(&page_.dstRule);
  ui::RunModalDialog(&dialog);
}

int CGeneralPage::DeviceType() const {
  return Context().manager ? Context().manager->GetDeviceType() : -1;
}

void CGeneralPage::Load() {
  CCfgManager* m = Context().manager;
  if (m && general::HasDvrIdRecord(DeviceType())) m->RefreshParam(kPageDvrId, &dvrId_, -1, false);
  // The languages are read before ResetControls, which builds the language list from them.
  if (m) m->GetParam(kPageLanguages, &languages_, -1);
  dstSupported_ = false;
  loaded_ = m && m->GetParam(kPageGeneral, &page_, -1) != 0;
  if (loaded_) {
    dstSupported_ = m->GetParam(kPageDst, &page_, -1) != 0;
    m->RefreshParam(kPageTime, &page_.deviceTime, -1, false);
    ResetControls(true);
    ToControls();
  } else {
    ResetControls(false);
  }
  SetChanged(false);
  ShowLoaded();
  if (loaded_) StartClock();
  else clock1s_.stop();
}

// Clearing the lists drops their selections, so a call with true must be followed by ToControls.
// page_, languages_ and dstSupported_ have to be up to date before it, as they decide which items
// and controls appear.
void CGeneralPage::ResetControls(bool enable) {
  for (int id : {kDateFormat, kDateSeparator, kTimeFormat, kLanguage, kHddFull, kVideoStandard}) {
    if (auto* box = Item<QComboBox>(id)) box->clear();
    EnableItem(id, enable);
  }
  ShowItem(kDst, dstSupported_);
  ShowItem(kDstSet, dstSupported_);
  for (int id : {kSaveTime, kSyncPc, kSave, kRefresh}) EnableItem(id, enable);
  if (!enable) return;
  const PageContext& c = Context();
  Fill(Item<QComboBox>(kDateFormat), general::DateFormatItems(), c);
  Fill(Item<QComboBox>(kDateSeparator), general::DateSeparatorItems(), c, false);
  Fill(Item<QComboBox>(kTimeFormat), general::TimeFormatItems(), c);
  Fill(Item<QComboBox>(kHddFull), general::HddFullItems(), c);
  Fill(Item<QComboBox>(kLanguage), general::LanguageItems(languages_, page_.languageId), c);
  ShowItem(kLanguageLabel, true);
  ShowItem(kLanguage, true);
  uint32_t mask = 0;
  std::memcpy(&mask, &page_.capabilitySummary, sizeof mask);
  // The mask is followed unless the manager switches this off; with no manager it is followed too.
  const bool followMask = !c.manager || c.manager->GetSwitchDefaultOn("CfgFunction", "FUNC_Show_PN") != 0;
  Fill(Item<QComboBox>(kVideoStandard), general::VideoStandardItems(followMask, mask), c);
  const general::TypeRules rules = general::RulesOfDeviceType(page_.deviceType, c.manager && c.manager->IsNveDevice());
  for (int id : {kDateSeparator, kPackDuration, kDeviceNumber}) EnableItem(id, rules.separatorPackAndNumber);
  EnableItem(kVideoStandard, rules.videoStandard);
}

void CGeneralPage::ToControls() {
  GeneralFields(dvrId_, maxPackMinutes_).Show(*this, page_);
  // A video standard none of the entries holds selects the last one.
  helpers::SelectComboByData(Item<QComboBox>(kVideoStandard), page_.videoStandard);
  ShowTime();
}

void CGeneralPage::FromControls() {
  GeneralFields(dvrId_, maxPackMinutes_).Read(*this, page_);
  // With nothing selected the standard already in the record stays.
  if (auto* box = Item<QComboBox>(kVideoStandard); box && box->currentIndex() >= 0) {
    page_.videoStandard = static_cast<uint8_t>(box->currentData().toInt());
  }
}

// A device clock outside the supported dates is shown, and ticks on, at their nearer end.
void CGeneralPage::ShowTime() {
  page_.deviceTime = general::BoundDeviceTime(page_.deviceTime);
  const QDateTime when = PickerTime(page_.deviceTime);
  // A time that is still no valid date after bounding leaves the pickers as they are.
  if (!when.isValid()) return;
  // Both pickers receive the full date and time, and the display format decides which half each
  // one shows.
  if (auto* date = Item<ui::DateTimePicker>(kDatePicker)) date->SetDate(when);
  if (auto* time = Item<ui::DateTimePicker>(kTimePicker)) time->SetDate(when);
}

void CGeneralPage::ReadTime() {
  auto* date = Item<ui::DateTimePicker>(kDatePicker);
  auto* time = Item<ui::DateTimePicker>(kTimePicker);
  if (!date || !time) return;
  // Only the date of one picker and the time of the other count. If either is invalid, the record
  // keeps its time.
  const QDate day = date->GetDate().date();
  const QTime clock = time->GetDate().time();
  if (!day.isValid() || !clock.isValid()) return;
  page_.deviceTime = DeviceTimeRecord{day.year(), day.month(), day.day(), clock.hour(), clock.minute(), clock.second()};
}

void CGeneralPage::OnSave() {
  CCfgManager* m = Context().manager;
  FromControls();
  // A device ID the device does not take is a failed save, not one to announce.
  const bool idRefused = m && general::HasDvrIdRecord(DeviceType()) && m->SaveParam(kPageDvrId, &dvrId_, -1) == 0;
  if (!m || idRefused || m->SaveParam(kPageGeneral, &page_, -1) == 0) {
    ShowOperationFailed();
    return;
  }
  // A refused daylight-saving save is a failed save too: shown, and no restart notice.
  const bool dstRefused = dstSupported_ && m->SaveParam(kPageDst, &page_, -1) == 0;
  if (m->RefreshParam(kPageGeneral, &page_, -1, true) == 0) {
    loaded_ = false;
    clock1s_.stop();
    ResetControls(false);
    // The settings were saved but could not be read back. ResetControls has disabled Refresh with
    // the rest, so it is enabled again to let the operator retry.
    EnableItem(kRefresh, true);
    return;
  }
  // A refused daylight-saving record keeps the operator's edits: it is not read again.
  if (dstSupported_ && !dstRefused) dstSupported_ = m->RefreshParam(kPageDst, &page_, -1, false) != 0;
  ResetControls(true);
  ToControls();
  if (dstRefused) {
    ShowOperationFailed();
    return;
  }
  SetChanged(false);
  ShowRestartNotice();
}

void CGeneralPage::OnRefresh() {
  CCfgManager* m = Context().manager;
  if (m && general::HasDvrIdRecord(DeviceType())) m->RefreshParam(kPageDvrId, &dvrId_, -1, false);
  // The read replaces page_, so edits not yet saved are lost.
  loaded_ = m && m->RefreshParam(kPageGeneral, &page_, -1, true) != 0;
  if (!loaded_) {
    clock1s_.stop();
    ResetControls(false);
    EnableItem(kRefresh, true);
    ShowOperationFailed();
    return;
  }
  dstSupported_ = m->RefreshParam(kPageDst, &page_, -1, false) != 0;
  m->RefreshParam(kPageTime, &page_.deviceTime, -1, false);
  ResetControls(true);
  ToControls();
  SetChanged(false);
  // hideEvent has stopped the clock of a hidden page, and a refresh must not start it again there.
  if (isVisible()) StartClock();
}

// Sends the clock by itself with command 16, either the PC's time or what the pickers show; the
// other settings on the page are neither read from the controls nor saved. Afterwards the time is
// read back, so the clock goes on from the device's own answer.
void CGeneralPage::OnSaveTime(bool fromPc) {
  CCfgManager* m = Context().manager;
  if (fromPc) {
    const QDateTime now = clock_();
    page_.deviceTime = DeviceTimeRecord{now.date().year(), now.date().month(), now.date().day(),
                                        now.time().hour(), now.time().minute(), now.time().second()};
  } else {
    ReadTime();
  }
  if (!m || m->SaveParam(kPageTime, &page_.deviceTime, -1) == 0) {
    ShowOperationFailed();
    return;
  }
  m->RefreshParam(kPageTime, &page_.deviceTime, -1, true);
  ShowTime();
}

void CGeneralPage::OnCommand(int id, int code) {
  if (code == kEditChange && (id == kPackDuration || id == kDeviceNumber || id == kDvrId)) {
    FilterEdit(id);
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case kSaveTime: OnSaveTime(false); break;
    case kSyncPc: OnSaveTime(true); break;
    case kDstSet: OnDst(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
