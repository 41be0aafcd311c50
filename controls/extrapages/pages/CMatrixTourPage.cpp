/*
 * Edits a record of several groups through one set of controls. Load reads the record, fills the
 * drop list and shows the first group; after that shownGroup_ says which group the controls belong
 * to. A change of group first stores the controls into that group and then shows the new one, and
 * saving stores the shown group before the whole record is sent. With shownGroup_ at -1 nothing is
 * stored or saved.
 */
#include "controls/extrapages/pages/CMatrixTourPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <algorithm>
#include <cstdio>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "controls/extrapages/pages/CapturePageParts.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages {

namespace {

using MatrixTourP = CMatrixTourPage;
using TourGroup = devproto::layout::MatrixGroupEntry;

ui::DialogTemplate TourTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::FormBuilder f(300, 150, {2, 10, 12, 12, 160, 18});
  f.Group(MatrixTourP::kFrame, "", 7, 4, 286, 118)
      .Column(18, 18, 74, 100)
      .Field({"Video Group", MatrixTourP::kGroup, K::ComboDropList, 0, MatrixTourP::kGroupLabel})
      .Add(f.Check(MatrixTourP::kTour, "Tour", {204, 19, 70}))
      .Add(f.Label(MatrixTourP::kChannelLabel, "Channel", {18, 38, 70}));
  // The boxes form two rows of eight with consecutive ids. For k = 9 the column is 1 and the row
  // is 1, so the box captioned 10 sits at x = 52, y = 70.
  for (int k = 0; k < MatrixTourP::kChannelBoxes; ++k) {
    f.Add(f.Control(K::PushButton, MatrixTourP::kFirstChannel + k, std::to_string(k + 1),
                    {18 + (k % 8) * 34, 52 + (k / 8) * 18, 30, 14}, S::NoTranslate));
  }
  f.Add(f.Label(MatrixTourP::kIntervalLabel, "Interval(s)", {18, 98, 70}))
      .Add(f.Edit(MatrixTourP::kInterval, {92, 98, 50}, S::Number))
      .Add(f.Label(MatrixTourP::kHint, "5~300", {148, 98, 50}, S::NoTranslate))
      .Add(f.Control(K::DefPushButton, MatrixTourP::kSave, "Save", {180, 130, 50, 14}))
      .Add(f.Control(K::PushButton, MatrixTourP::kRefresh, "Refresh", {240, 130, 50, 14}));
  ui::DialogTemplate t = f.Take();
  t.caption = "Video Matrix";
  return t;
}

const ui::FieldBindings<TourGroup>& MatrixTourBindings() {
  static const ui::FieldBindings<TourGroup> bindings = [] {
    ui::FieldBindings<TourGroup> b;
    b.Check(MatrixTourP::kTour, &TourGroup::enable).Int(MatrixTourP::kInterval, &TourGroup::intervalSec, MatrixTourP::kMinInterval, MatrixTourP::kMaxInterval);
    return b;
  }();
  return bindings;
}

}  // namespace

CMatrixTourPage::CMatrixTourPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(TourTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CMatrixTourPage"));
  SetSaveButtons(kSave, kRefresh);
  IgnoreChanges(kGroup);
  LimitText(kInterval, 3);
  for (int k = 0; k < kChannelBoxes; ++k) {
    // Qt push buttons hold no checked state unless they are made checkable, and the channel mask
    // is read from that state.
    if (auto* box = Item<QAbstractButton>(kFirstChannel + k)) box->setCheckable(true);
  }
  EnableItem(kSave, false);
}

void CMatrixTourPage::Load() {
  if (!Control()) return;
  const uint8_t* system = Control()->GetSystemRecord();
  // Without the system record all sixteen boxes are offered.
  channels_ = system ? system[181] : kDefaultChannels;
  devproto::layout::MatrixConfigRecord read{};
  const bool ok = Control()->GetParm(kCommand, -1, &read, sizeof read) != 0;
  // Forgetting the shown group before the list is refilled keeps OnGroupChange from storing the
  // old controls into the record just read.
  shownGroup_ = -1;
  auto* groups = Item<QComboBox>(kGroup);
  if (groups) groups->clear();
  EnableItem(kGroup, ok);
  EnableItem(kInterval, ok);
  EnableItem(kSave, ok);
  if (!ok) {
    for (int k = 0; k < kChannelBoxes; ++k) ShowItem(kFirstChannel + k, false);
    return;
  }
  record_ = read;
  CPageHelper helper;
  const std::string matrix = Control()->Translate("Matrix");
  // The count comes from the device and bounds the indexes into groups, so it is held between 0
  // and the array size.
  const int count = std::clamp<int32_t>(record_.groupCount, 0, static_cast<int32_t>(devproto::layout::kMatrixGroups));
  for (int g = 0; g < count; ++g) {
    char name[64];
    std::snprintf(name, sizeof name, "%s %02d", matrix.c_str(), g + 1);
    helper.AddComboItem(groups, -1, name, g);
  }
  for (int k = 0; k < kChannelBoxes; ++k) ShowItem(kFirstChannel + k, k < channels_);
  if (count > 0) {
    SetCurSel(kGroup, 0);
    OnGroupChange();
  }
  SetChanged(false);
}

void CMatrixTourPage::OnCommand(int id, int code) {
  if (id == kGroup && code == kSelChange) OnGroupChange();
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) Load();
}

void CMatrixTourPage::OnGroupChange() {
  const int group = GetCurSel(kGroup);
  if (group < 0 || group == shownGroup_) return;
  // The list has already moved on while the controls still hold the old group. If that group
  // cannot be stored, the selection is put back so that list and controls agree again.
  if (shownGroup_ >= 0 && !StoreGroup(shownGroup_)) {
    SetCurSel(kGroup, shownGroup_);
    return;
  }
  shownGroup_ = group;
  ShowGroup(group);
}

void CMatrixTourPage::ShowGroup(int g) {
  TourGroup& group = record_.groups[g];
  // The clamp changes the record itself: an interval of 0 becomes 5 once its group is shown, while
  // groups that are never shown go back as read.
  group.intervalSec = std::clamp<int32_t>(group.intervalSec, kMinInterval, kMaxInterval);
  MatrixTourBindings().Show(*this, group);
  const uint32_t mask = group.channelMask;
  for (int k = 0; k < kChannelBoxes; ++k) CheckDlgButton(kFirstChannel + k, k < channels_ && ((mask >> k) & 1u) ? 1 : 0);
}

bool CMatrixTourPage::StoreGroup(int g) {
  TourGroup& group = record_.groups[g];
  if (const ui::FieldError error = MatrixTourBindings().Read(*this, group)) {
    ShowFieldError(*this, error);
    return false;
  }
  uint32_t mask = 0;
  // Bit k stands for box k, so boxes 1 and 3 give a mask of 5. Bits from channels_ upwards are not
  // carried over: with 4 channels, a mask of 0x13 is stored as 0x3.
  for (int k = 0; k < std::min(channels_, kChannelBoxes); ++k) {
    if (IsDlgButtonChecked(kFirstChannel + k) == 1) mask |= 1u << k;
  }
  group.channelMask = mask;
  return true;
}

void CMatrixTourPage::OnSave() {
  if (shownGroup_ < 0 || !StoreGroup(shownGroup_) || !Control()) return;
  if (Control()->SaveParm(kCommand, -1, &record_, sizeof record_) == 0) return;
  SetChanged(false);
  StartSaveWait();
}

}  // namespace tavix::extrapages
