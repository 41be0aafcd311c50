/*
 * Edits a single record holding several sniffer groups, showing one group at a time. Load reads
 * the record and shows the first group; OnGroupChange stores the controls into the group shown
 * before displaying the next, so record_ gathers the edits until OnSave sends it whole. owners_
 * tracks which group holds which channel and decides whether a tick may stand, so it has to be
 * rebuilt whenever the record is read. shownGroup_ names the group the controls belong to, and -1
 * means that nothing may be stored from them.
 */
#include "controls/extrapages/pages/CSnifferPage.h"

#include <QAbstractButton>
#include <QComboBox>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/pages/CInterModalDlg.h"
#include "controls/extrapages/pages/CSnifferDataDlg.h"
#include "controls/extrapages/pages/SnifferPageParts.h"
#include "platform/MessageBox.h"

namespace tavix::extrapages {

namespace {

namespace sp = snifferparts;
using sniffer::Group;

ui::DialogTemplate SnifferTemplate() {
  int below = 0;
  ui::DialogTemplate t = sp::SharedTemplate(sniffer::kChannelBoxes, &below);
  t.controls.push_back({sp::kSave, ui::CtrlKind::DefPushButton, "Save", 218, below + 4, 50, 14});
  t.controls.push_back({sp::kRefresh, ui::CtrlKind::PushButton, "Refresh", 274, below + 4, 50, 14});
  // Save starts at below + 4 and is 14 high, so this height leaves 6 units under the buttons.
  t.cy = below + 24;
  return t;
}

// One table serves all instances, built on the first call, so its accessors must not depend on a
// particular page.
const ui::FieldBindings<Group>& SnifferBindings() {
  static const ui::FieldBindings<Group> bindings = sp::GroupBindings<Group>();
  return bindings;
}

}  // namespace

CSnifferPage::CSnifferPage(CExtrapagesCtrl* control, QWidget* parent, Mode mode)
    : CInterPageDlg(SnifferTemplate(), kDialogId, control, parent), mode_(mode) {
  setObjectName(QStringLiteral("CSnifferPage"));
  SetSaveButtons(sp::kSave, sp::kRefresh);
  IgnoreChanges(sp::kGroup);
  // Falls back to the untranslated text, so the page can also be built without a host.
  const auto T = [control](const char* text) { return control ? control->Translate(text) : std::string(text); };
  sp::SetUpShared(*this, T("top"), T("bottom"), sniffer::kChannelBoxes);
}

void CSnifferPage::MakePopup() {
  mode_ = kPopup;
  MakeCaptionedPopup(this);
}

void CSnifferPage::reject() {
  // Ignored for an embedded page, which Escape would otherwise hide.
  if (mode_ == kPopup) done(QDialog::Rejected);
}

void CSnifferPage::Load() {
  owners_.Clear();
  if (!Control()) return;
  sniffer::Record read{};
  const bool ok = Control()->GetParm(sniffer::kCommand, -1, &read, sizeof read) != 0;
  // A failed read leaves the earlier record in place, while Save is disabled below.
  if (ok) record_ = read;
  const uint8_t* system = Control()->GetSystemRecord();
  channels_ = system ? system[181] : sniffer::kDefaultChannels;
  // Reset before OnGroupChange, or a refresh with another group selected would store the old
  // controls over the record just read.
  shownGroup_ = -1;
  EnableItem(sp::kSave, ok);
  for (int k = 0; k < sniffer::kChannelBoxes; ++k) ShowItem(sp::kFirstChannel + k, k < channels_);
  if (ok) {
    SetCurSel(sp::kGroup, 0);
    OnGroupChange();
  }
  // Runs whether or not the read worked, so the owners match the record held: the new one, or the
  // earlier one after a failure.
  owners_.Rebuild(record_);
  SetChanged(false);
}

void CSnifferPage::OnCommand(int id, int code) {
  if (id == sp::kGroup && code == kSelChange) OnGroupChange();
  if (code != kClicked) return;
  if (id >= sp::kFirstChannel && id < sp::kFirstChannel + sniffer::kChannelBoxes) OnChannelClick(id - sp::kFirstChannel);
  if (id >= sp::kFirstData && id < sp::kFirstData + devproto::capture::kSnifferFrames) OnData(id - sp::kFirstData);
  if (id == sp::kSave) OnSave();
  if (id == sp::kRefresh) Load();
}

void CSnifferPage::OnGroupChange() {
  const int group = GetCurSel(sp::kGroup);
  if (group < 0 || group == shownGroup_) return;
  // Only a refused range keeps the user on the group. A bad key lets the change go on after its
  // message, which is why OnSave checks the keys of the whole record again.
  if (shownGroup_ >= 0 && StoreGroup(shownGroup_) == Stored::RangeRefused) {
    SetCurSel(sp::kGroup, shownGroup_);
    return;
  }
  shownGroup_ = group;
  ShowGroup(group);
}

void CSnifferPage::ShowGroup(int g) {
  Group& group = record_.groups[g];
  sniffer::ClampFrames<devproto::capture::kSnifferFields>(group.frames);
  SnifferBindings().Show(*this, group);
  // Bit k belongs to channel box k: a mask of 6 ticks boxes 1 and 2, provided the device has at
  // least three channels.
  const uint32_t mask = group.channelMask;
  for (int k = 0; k < sniffer::kChannelBoxes; ++k)
    CheckDlgButton(sp::kFirstChannel + k, k < channels_ && ((mask >> k) & 1u) ? 1 : 0);
}

CSnifferPage::Stored CSnifferPage::StoreGroup(int g) {
  Group& group = record_.groups[g];
  if (const ui::FieldError error = SnifferBindings().Read(*this, group)) {
    ShowFieldError(*this, error);
    return Stored::RangeRefused;
  }
  // Keys are checked after the controls are read into the group, so a bad key is already in
  // record_ when BadKey is returned.
  for (const auto& frame : group.frames) {
    if (!sniffer::ValidKey(frame.key)) {
      ShowMessage(Control() ? Control()->Translate(kBadKey) : kBadKey, platform::MB_OK | platform::MB_ICONEXCLAMATION);
      return Stored::BadKey;
    }
  }
  uint32_t checks = 0;
  for (int k = 0; k < sniffer::kChannelBoxes; ++k) {
    if (IsDlgButtonChecked(sp::kFirstChannel + k) == 1) checks |= 1u << k;
  }
  group.channelMask = sniffer::MaskOfChecks(checks, channels_, sniffer::kChannelBoxes);
  return Stored::Ok;
}

void CSnifferPage::OnChannelClick(int channel) {
  const int id = sp::kFirstChannel + channel;
  const bool checked = IsDlgButtonChecked(id) == 1;
  // When the owner table does not grant a tick, the box is cleared again, which keeps the boxes in
  // step with owners_.
  if (owners_.Click(channel, GetCurSel(sp::kGroup), checked) != checked) CheckDlgButton(id, 0);
}

void CSnifferPage::OnSave() {
  if (shownGroup_ < 0) return;
  if (StoreGroup(shownGroup_) != Stored::Ok) return;
  // A group left with a bad key (a group change goes on after the message) is not sent.
  if (const int bad = sniffer::FirstBadKeyGroup(record_); bad >= 0) {
    ShowMessage(Control() ? Control()->Translate(kBadKey) : kBadKey, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  if (!Control()) return;
  // The whole record goes out, including groups not shown. A failed send returns with the changed
  // mark still set, and a pop-up stays open.
  if (Control()->SaveParm(sniffer::kCommand, -1, &record_, sizeof record_) == 0) return;
  SetChanged(false);
  if (mode_ == kPopup) {
    done(QDialog::Accepted);
    return;
  }
  StartSaveWait();
}

void CSnifferPage::OnData(int frame) {
  if (shownGroup_ < 0) return;
  // Takes the group shown, not the list's selection, since the frames on screen belong to it.
  // "Apply" changes record_ in place and the next save sends it.
  CSnifferDataDlg dialog(Control(), this, record_.groups[shownGroup_].frames[frame].fields);
  dialog.DoModal();
}

}  // namespace tavix::extrapages
