/*
 * Edits a NAS record: one set of server fields, plus a weekly schedule and picture naming for each
 * channel. Load and OnRefresh read the record, then Arrange rebuilds the lists and visibility,
 * then Fill shows the values and selects the first channel. Schedule changes go into the record as
 * soon as their dialog is accepted, while naming stays in the controls until the channel changes
 * or the page is saved. OnSave collects what is still in the controls and sends the whole record.
 */
#include "controls/paramdesk/pages/CNasPage.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <string>

#include "controls/configkit/CChannelCopyDlg.h"
#include "controls/configkit/CFilterEdit.h"
#include "controls/configkit/CScheduleBarWnd.h"
#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/DdnsPageModel.h"
#include "controls/paramdesk/model/ScheduleModel.h"
#include "controls/paramdesk/pages/CPeriodDlg.h"
#include "controls/paramdesk/pages/ServicePageParts.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// Index 0 is Sunday; the same day index picks the bar, its "Set" button and the day in the
// schedule.
constexpr const char* kNasDayNames[7] = {"Sun.", "Mon.", "Tues.", "Wed.", "Thurs.", "Fri.", "Sat."};
constexpr int kBarLeft = 16, kSetX = 272, kFirstSetY = 108, kSetStep = 16;
// The controls the schedule shows with; hidden when the record hides the schedule.
constexpr int kScheduleIds[] = {CNasPage::kPeriodBox,     CNasPage::kChannelLabel, CNasPage::kChannel,
                                CNasPage::kRegularSquare, CNasPage::kMotionSquare, CNasPage::kAlarmSquare,
                                CNasPage::kRegularText,   CNasPage::kMotionText,   CNasPage::kAlarmText,
                                CNasPage::kCopy};
// Shown or hidden as one group by the naming switch, once, in the constructor.
constexpr int kNamingIds[] = {CNasPage::kImageNameLabel, CNasPage::kImageName,    CNasPage::kSubPathLabel,
                              CNasPage::kSubPath,        CNasPage::kPictureLabel, CNasPage::kPicture,
                              CNasPage::kNamingNote};

ui::DialogTemplate NasTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "NAS";
  t.cx = 330;
  t.cy = 290;
  ui::FormBuilder f([&](const std::string& s) { return c.T(s); });
  t.controls = {
      f.Check(CNasPage::kEnable, "NAS Enable", {10, 8, 80}),
      f.List(CNasPage::kProtocol, {200, 7, 80, 60}),
      f.Label(2000, "Host IP", {10, 24, 48}),
      f.Ip(CNasPage::kHostIp, {60, 24, 90}),
      f.Label(2001, "Port", {160, 24, 28}),
      f.Edit(CNasPage::kPort, {190, 24, 34}, S::Number),
      f.Control(K::Static, 2002, "21~65535", {228, 26, 50, 10}, S::NoTranslate),
      f.Label(2003, "User Name", {10, 40, 48}),
      f.Edit(CNasPage::kUser, {60, 40, 90}),
      f.Label(2004, "Password", {160, 40, 44}),
      f.Edit(CNasPage::kPassword, {206, 40, 90}, S::Password),
      f.Label(2005, "Remote Path", {10, 56, 48}),
      f.Edit(CNasPage::kPath, {60, 56, 150}),
      f.Label(CNasPage::kFileSizeLabel, "File Size", {218, 56, 38}),
      f.Edit(CNasPage::kFileSize, {258, 56, 32}, S::Number),
      f.Label(CNasPage::kFileSizeUnit, "MB", {294, 56, 20}),
      f.Control(K::GroupBox, CNasPage::kPeriodBox, c.T("Period Info"), {8, 72, 314, 150}),
      f.Label(CNasPage::kChannelLabel, "Channel", {16, 84, 32}),
      f.List(CNasPage::kChannel, {50, 84, 64, 120}),
      f.Control(K::Static, CNasPage::kRegularSquare, "", {122, 86, 8, 8}, S::NoTranslate),
      f.Label(CNasPage::kRegularText, "Regular", {132, 84, 36}),
      f.Control(K::Static, CNasPage::kMotionSquare, "", {170, 86, 8, 8}, S::NoTranslate),
      f.Label(CNasPage::kMotionText, "MD", {180, 84, 24}),
      f.Control(K::Static, CNasPage::kAlarmSquare, "", {206, 86, 8, 8}, S::NoTranslate),
      f.Label(CNasPage::kAlarmText, "Alarm", {216, 84, 30}),
      f.Control(K::PushButton, CNasPage::kCopy, c.T("Copy"), {272, 84, 40, 13}),
  };
  for (int h = 0; h <= 6; ++h) {
    // Spreads the hour marks 0 to 24 over the 254 units between the bar's left edge and the
    // buttons. Mark 12 (h = 3) lands at 16 + 127 - 2 = 141; the last one is pulled back by 8 to
    // make room for its two digits, ending at 262.
    const int x = kBarLeft + (kSetX - 2 - kBarLeft) * h / 6 - (h == 6 ? 8 : 2);
    t.controls.push_back({CNasPage::kScaleBase + h, K::Static, std::to_string(4 * h), x, 98, 10, 8, S::NoTranslate});
  }
  // The day is encoded in the id, and OnCommand gets it back by subtracting kSetBase.
  for (int d = 0; d < 7; ++d)
    t.controls.push_back({CNasPage::kSetBase + d, K::PushButton, c.T("Set"), kSetX, kFirstSetY + kSetStep * d, 40, 11});
  const std::vector<ui::ControlSpec> naming = {
      f.Label(CNasPage::kImageNameLabel, "ImageName", {10, 228, 48}),
      f.Edit(CNasPage::kImageName, {60, 228, 80}),
      f.Label(CNasPage::kSubPathLabel, "SubPath", {150, 228, 40}),
      f.Edit(CNasPage::kSubPath, {192, 228, 80}),
      f.Label(CNasPage::kPictureLabel, "PictureNum", {10, 244, 48}),
      f.Edit(CNasPage::kPicture, {60, 244, 40}, S::Number),
      f.Control(K::Static, CNasPage::kNamingNote,
                c.T("After picture name has been setted, time will be added behind it automatically"),
                {106, 245, 216, 20}),
      f.Control(K::PushButton, CNasPage::kDefault, c.T("Default"), {162, 270, 50, 14}, S::Hidden),
      f.Control(K::PushButton, CNasPage::kSave, c.T("Save"), {218, 270, 50, 14}),
      f.Control(K::PushButton, CNasPage::kRefresh, c.T("Refresh"), {274, 270, 50, 14}),
  };
  t.controls.insert(t.controls.end(), naming.begin(), naming.end());
  return t;
}

void Paint(QWidget* square, uint32_t colour) {
  if (!square) return;
  QPalette palette = square->palette();
  // Red is in the lowest byte: 0x00FF8000 paints red 0, green 128, blue 255.
  palette.setColor(QPalette::Window, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  square->setPalette(palette);
  // Without this the square would not fill itself with its palette colour.
  square->setAutoFillBackground(true);
}

// A text field as the device keeps it (cut to its width less one).
template <class R, size_t N>
ui::FieldAccess<R, std::string> NasDeviceText(char (R::*member)[N]) {
  // Only the member pointer is captured, so the pair works for whichever record is passed in and
  // can live in static bindings.
  return {[member](const R& r) { return ddns::FieldText(r.*member); },
          [member](R& r, const std::string& v) { ddns::PutText(r.*member, v); }};
}

// The server's fields; a port or file size that is no number in range keeps the stored
// one. The host address and the protocol list keep their own helpers (a blank address box
// stores an empty text, an unknown protocol selects the last entry).
const ui::FieldBindings<nas::NasPageRecord>& NasFields() {
  using R = nas::NasPageRecord;
  // The widths match the edit limits set in the constructor. The port is accepted down to 0 here;
  // its real lower bound is applied by ClampPort when the edit loses focus.
  static const ui::FieldBindings<R> fields = ui::FieldBindings<R>()
                                                 .Check(CNasPage::kEnable, &R::enable)
                                                 .Int(CNasPage::kPort, &R::port, 0, 65535)
                                                 .Keep()
                                                 .Text(CNasPage::kUser, NasDeviceText(&R::userName), 63)
                                                 .Text(CNasPage::kPassword, NasDeviceText(&R::password), 63)
                                                 .Int(CNasPage::kFileSize, &R::fileSizeMb, 0, 65535)
                                                 .Keep()
                                                 .Text(CNasPage::kPath, NasDeviceText(&R::remotePath), 239);
  return fields;
}

// A channel's picture naming.
const ui::FieldBindings<nas::NasPictureNaming>& NasNamingFields() {
  using N = nas::NasPictureNaming;
  // The names have no width here; their edits are limited in UTF-8 bytes, where one character can
  // take several.
  static const ui::FieldBindings<N> fields = ui::FieldBindings<N>()
                                                 .Int(CNasPage::kPicture, &N::pictureNumber)
                                                 .Keep()
                                                 .Text(CNasPage::kImageName, NasDeviceText(&N::imageName))
                                                 .Text(CNasPage::kSubPath, NasDeviceText(&N::subPath));
  return fields;
}

}  // namespace

CNasPage::CNasPage(QWidget* parent, PageContext context)
    : CParamPage(NasTemplate(context), kDialogId, parent, std::move(context)),
      record_(std::make_unique<nas::NasPageRecord>()) {
  // Comes first because the naming group's visibility and the channel count below depend on the
  // switches.
  ReadSwitches();
  for (int d = 0; d < 7; ++d) {
    auto* bar = new configkit::CScheduleBarWnd(this);
    TagControl(bar, kBarBase + d);
    // One row each for the regular, motion and alarm schedules, in the colours of the legend
    // squares painted below.
    bar->SetRowCount(3);
    bar->SetDrawFlag(1);
    bar->SetCaption(Context().T(kNasDayNames[d]), 0);
    bar->ClearRow(-1);
    bars_[static_cast<size_t>(d)] = bar;
  }
  Paint(GetDlgItem(kRegularSquare), nas::kRowColours[nas::kRegularRow]);
  Paint(GetDlgItem(kMotionSquare), nas::kRowColours[nas::kMotionRow]);
  Paint(GetDlgItem(kAlarmSquare), nas::kRowColours[nas::kAlarmRow]);
  // The template's plain edit is exchanged for one that refuses the forbidden characters. The
  // callback marks the page as changed when the new edit is altered.
  if (auto* path = serviceparts::ReplaceWithFilterEdit(*this, kPath, [this] { SetChanged(true); })) {
    path->ResetLists();
    path->AddForbiddenChars(nas::kPathForbidden);
    path->SetAllowPaste(false);
  }
  for (int id : {kImageName, kSubPath})
    if (auto* edit = serviceparts::ReplaceWithFilterEdit(*this, id, [this] { SetChanged(true); }))
      edit->SetMaxUtf8Length(nas::kNamingBytes);
  const std::pair<int, int> limits[] = {{kPort, 5}, {kUser, 63}, {kPassword, 63}, {kPath, 239}, {kFileSize, 5}, {kPicture, 4}};
  // Runs after the replacements, so the path's limit applies to the new edit and not the one it
  // replaced.
  for (const auto& [id, limit] : limits) LimitText(id, limit);
  for (int id : kNamingIds) ShowItem(id, naming_);
  // Choosing a channel only changes what is shown, so it must not mark the page as changed.
  IgnoreChanges(kChannel);
  if (QWidget* port = GetDlgItem(kPort)) port->installEventFilter(this);
  PlaceBars();
  // The page starts out disabled and without channels until a read succeeds.
  Arrange(false);
}

CNasPage::~CNasPage() {
  // The edit is destroyed after this part of the page, and a late focus event would otherwise
  // reach eventFilter on a half-destroyed object.
  if (QWidget* port = GetDlgItem(kPort)) port->removeEventFilter(this);
}

void CNasPage::ReadSwitches() {
  CCfgManager* m = Context().manager;
  // Without a manager the switches keep the values they were initialised with.
  if (!m) return;
  fileSizeSwitch_ = m->GetSwitch("CfgFunction", "FUNC_Show_Filelenth", 1) != 0;
  // Picture naming has its own switch; the record's layout is "FUNC_Ftp_Set_Norvale"'s
  // (the cache's mapping of page command 31).
  naming_ = m->GetSwitch("CfgFunction", "FUNC_Ftp_Set_Korvel", 0) != 0;
  moreThan16_ = m->HasFunction(30) && m->GetRawChannelCount() > 16;
}

int CNasPage::ListChannels() const { return nas::ListedChannels(*record_, moreThan16_); }

// The bars are not part of the template, so they have to be placed again once the template's
// controls have been fitted.
void CNasPage::OnFitted() { PlaceBars(); }

void CNasPage::PlaceBars() {
  const QWidget* box = GetDlgItem(kPeriodBox);
  if (!box) return;
  for (int d = 0; d < 7; ++d) {
    const QWidget* set = GetDlgItem(kSetBase + d);
    configkit::CScheduleBarWnd* bar = bars_[static_cast<size_t>(d)];
    if (!set || !bar) continue;
    const int left = box->x() + 8;
    // Each bar runs from 8 pixels inside the group box to 2 pixels before its "Set" button and is
    // 4 pixels taller at both ends: a button at y 200 with height 22 gives a bar at 196 with
    // height 30.
    bar->setGeometry(left, set->y() - 4, set->x() - 2 - left, set->height() + 8);
  }
}

void CNasPage::Load() {
  loaded_ = RunRecordTask(CParamTaskDlg::kGet, kPageCommand, Bytes());
  // Has to precede Fill, which selects entries in the lists built here.
  Arrange(loaded_);
  if (loaded_) Fill();
  SetChanged(false);
  ShowLoaded();
}

void CNasPage::OnRefresh() {
  loaded_ = RunRecordTask(CParamTaskDlg::kRefresh, kPageCommand, Bytes());
  Arrange(loaded_);
  if (!loaded_) {
    ShowOperationFailed();
    return;
  }
  Fill();
  SetChanged(false);
}

void CNasPage::Arrange(bool enable) {
  // Forgets the channel before the lists change. Otherwise OnChannelChange would store the old
  // naming into the new record, or skip channel 0 as already shown.
  current_ = -1;
  for (int id : {kEnable, kHostIp, kPort, kUser, kPassword, kFileSize, kPath, kChannel, kSave, kProtocol})
    EnableItem(id, enable);
  // The file size, schedule and channel rows follow the record's flag alone: after a failed
  // read they stay in view, disabled (no channel, so no "Set" or "Copy" either).
  const bool schedule = record_->hideFileControls == 0;
  for (int id : {kFileSizeLabel, kFileSize, kFileSizeUnit}) ShowItem(id, schedule && fileSizeSwitch_);
  auto* protocols = Item<QComboBox>(kProtocol);
  if (protocols) protocols->clear();
  if (enable)
    for (const auto& [text, value] : nas::ProtocolItems(record_->protocolMask))
      helpers::AddComboItem(protocols, -1, Context().T(text), value);
  // Hidden when there is nothing to choose, as after a failed read or when the mask yields no
  // protocols.
  ShowItem(kProtocol, protocols && protocols->count() > 0);
  for (int id : kScheduleIds) ShowItem(id, schedule);
  for (int h = 0; h <= 6; ++h) ShowItem(kScaleBase + h, schedule);
  for (int d = 0; d < 7; ++d) {
    ShowItem(kSetBase + d, schedule);
    if (bars_[static_cast<size_t>(d)]) bars_[static_cast<size_t>(d)]->setVisible(schedule);
  }
  auto* channels = Item<QComboBox>(kChannel);
  if (channels) channels->clear();
  const int listed = enable ? ListChannels() : 0;
  // The item's position is the zero-based channel index while its label counts from one: index 0
  // reads as channel 1.
  for (int c = 0; c < listed; ++c) helpers::InsertNumberedItem(channels, c, "Channel ", c + 1, Context().lang);
  EnableItem(kChannel, listed > 0);
  // Without a channel there is no week to edit or copy.
  for (int d = 0; d < 7; ++d) EnableItem(kSetBase + d, false);
  EnableItem(kCopy, false);
}

void CNasPage::Fill() {
  const nas::NasPageRecord& r = *record_;
  NasFields().Show(*this, r);
  helpers::SetIpText(Item<ui::IpAddressEdit>(kHostIp), ddns::FieldText(r.hostIp));
  if (auto* protocols = Item<QComboBox>(kProtocol); protocols && protocols->count() > 0)
    helpers::SelectComboByData(protocols, r.protocol);
  if (Item<QComboBox>(kChannel) && Item<QComboBox>(kChannel)->count() > 0) {
    SetCurSel(kChannel, 0);
    // Called directly to draw the first channel; if the selection has already been handled, the
    // call returns because the channel is the current one.
    OnChannelChange();
  }
}

void CNasPage::StoreNaming(int channel) {
  // With the naming group switched off, the record's naming is never written, so what the device
  // sent goes back unchanged.
  if (!naming_ || channel < 0 || channel >= nas::kChannels) return;
  nas::NasPictureNaming& n = record_->naming[channel];
  NasNamingFields().Read(*this, n);
}

void CNasPage::ShowNaming(int channel) {
  if (!naming_ || channel < 0 || channel >= nas::kChannels) return;
  const nas::NasPictureNaming& n = record_->naming[channel];
  NasNamingFields().Show(*this, n);
}

void CNasPage::OnChannelChange() {
  const int s = GetCurSel(kChannel);
  if (s < 0 || s >= nas::kChannels || s == current_) return;
  // The controls still hold the old channel's naming here. Moving from channel 0 to 3 must store 0
  // before ShowNaming overwrites the edits.
  if (current_ != -1) StoreNaming(current_);
  ShowNaming(s);
  DrawBars(s);
  current_ = s;
  // Only now is there a channel whose week can be edited or copied; Arrange had switched these
  // buttons off.
  for (int d = 0; d < 7; ++d) EnableItem(kSetBase + d, loaded_);
  EnableItem(kCopy, loaded_);
}

void CNasPage::DrawBars(int channel) {
  if (channel < 0 || channel >= nas::kChannels) return;
  for (auto* bar : bars_)
    if (bar) bar->ClearRow(-1);
  // Each fill names a day, which picks the bar, and a row, which picks the colour. The bars are
  // redrawn once all fills are in.
  for (const nas::BarFill& fill : nas::BarFills(record_->schedules[channel])) {
    configkit::CScheduleBarWnd* bar = bars_[static_cast<size_t>(fill.day)];
    if (bar) bar->FillRange(fill.from, fill.to, nas::kRowColours[fill.row], fill.row);
  }
  for (auto* bar : bars_)
    if (bar) bar->Redraw();
}

void CNasPage::OnSet(int day) {
  if (current_ < 0 || current_ >= nas::kChannels || day < 0 || day > 6) return;
  // The dialog works on a converted copy, so cancelling leaves the record's schedule as it was.
  HolidayWeekSchedule block = nas::ToPeriodBlock(record_->schedules[current_]);
  CPeriodDlg dialog(this, Context());
  dialog.SetDay(day);
  // The dialog gets the address of the block's first section, and its result is read back from the
  // same block, so the block must outlive the dialog.
  dialog.SetSections(&block.days[0][0], 7);
  dialog.SetMode(schedule::kTwoPeriods, false);
  if (dialog.DoModal() != platform::IDOK) return;
  // All seven days are converted back, not just the one opened, so changes the dialog made to
  // other days are kept too.
  nas::FromPeriodBlock(block, record_->schedules[current_]);
  DrawBars(current_);
  SetChanged(true);
}

void CNasPage::OnCopy() {
  if (current_ < 0) return;
  const int channels = ListChannels();
  configkit::CChannelCopyDlg dialog(this);
  // The schedule of the current channel is already in the record, so nothing on screen needs
  // storing before it is copied.
  dialog.SetRange(current_, channels, 0xFFFFFFFFu, 1);
  if (dialog.DoModal() != platform::IDOK) return;
  uint32_t mask = 0;
  int option = 0;
  dialog.GetResult(&mask, &option);
  nas::CopySchedule(*record_, current_, mask, channels);
  SetChanged(true);
}

void CNasPage::ClampPort() { helpers::ClampEditNumber(Item<QLineEdit>(kPort), nas::kPortMin, nas::kPortMax); }

void CNasPage::OnSave() {
  // Until a read has succeeded, the record does not hold the device's settings and must not be
  // sent.
  if (!loaded_) return;
  nas::NasPageRecord& r = *record_;
  NasFields().Read(*this, r);
  ddns::PutText(r.hostIp, helpers::GetIpText(Item<ui::IpAddressEdit>(kHostIp)));
  // When no protocol is selected, which includes an empty list, the record keeps the one it was
  // read with.
  if (auto* protocols = Item<QComboBox>(kProtocol); protocols && protocols->currentIndex() >= 0)
    r.protocol = static_cast<int8_t>(protocols->currentData().toInt());
  // Naming for the other channels was stored when the user left them; only the selected channel's
  // is still in the controls. A selection of -1 is turned away by the range check.
  StoreNaming(GetCurSel(kChannel));
  EndSave(SaveRecordAndSignal(kPageCommand, Bytes()));
}

bool CNasPage::eventFilter(QObject* watched, QEvent* event) {
  // The port waits for the focus to leave: typing 2049 starts with 2, below the 21 shown beside
  // the edit, and limiting each keystroke would replace it.
  if (event->type() == QEvent::FocusOut && watched == GetDlgItem(kPort)) ClampPort();
  return CParamPage::eventFilter(watched, event);
}

void CNasPage::OnCommand(int id, int code) {
  if (code == kSelChange && id == kChannel) {
    OnChannelChange();
    return;
  }
  if (code == kEditChange) {
    // Both numbers have a lower bound of 0, so limiting them on every change does not get in the
    // way of typing.
    if (id == kFileSize) helpers::ClampEditNumber(Item<QLineEdit>(kFileSize), 0, 65535);
    if (id == kPicture) helpers::ClampEditNumber(Item<QLineEdit>(kPicture), 0, nas::kPictureMax);
    return;
  }
  if (code != kClicked) return;
  // Seven consecutive ids, one for each day: kSetBase + 3 opens Wednesday.
  if (id >= kSetBase && id < kSetBase + 7) {
    OnSet(id - kSetBase);
    return;
  }
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case kCopy: OnCopy(); break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
