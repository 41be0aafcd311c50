#include "controls/paramdesk/pages/CMatrixPage.h"

#include <QAbstractButton>
#include <algorithm>
#include <string>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate MatrixTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "MATRIX CONFIG";
  t.cx = 330;
  t.cy = 250;
  for (int g = 0; g < matrix::kPageGroups; ++g) {
    const int y = 12 + 50 * g;
    t.controls.push_back({CMatrixPage::kEnableBase + g, K::CheckBox, c.T("MatrixGroup"), 10, y, 80, 11, S::Hidden});
    t.controls.push_back({CMatrixPage::kNumberBase + g, K::Static, std::to_string(g + 1), 94, y + 2, 20, 10,
                          S::Hidden | S::NoTranslate});
    for (int j = 0; j < matrix::kRowButtons; ++j) {
      t.controls.push_back({CMatrixPage::Button(g, j), K::PushButton, std::to_string(j + 1), 10 + 17 * (j % 16), y + 16,
                            16, 14, S::Hidden | S::NoTranslate});
    }
    t.controls.push_back(
        {CMatrixPage::kFirstPageBase + g, K::PushButton, "<", 286, y + 16, 14, 14, S::Hidden | S::NoTranslate});
    t.controls.push_back(
        {CMatrixPage::kSecondPageBase + g, K::PushButton, ">", 302, y + 16, 14, 14, S::Hidden | S::NoTranslate});
  }
  t.controls.push_back({CMatrixPage::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14});
  t.controls.push_back({CMatrixPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14});
  return t;
}

// The shown groups' toggles: each channel button a bit of its group's mask (the buttons
// past the own channels show and store 0), and the group's box.
ui::FieldBindings<matrix::MatrixPageRecord> GroupFields(int groups, int ownChannels) {
  using Record = matrix::MatrixPageRecord;
  const int own = std::clamp(ownChannels, 0, matrix::kMaxChannels);
  ui::FieldBindings<Record> b;
  for (int g = 0; g < groups; ++g) {
    for (int j = 0; j < matrix::kRowButtons; ++j) {
      const uint32_t bit = 1u << j;
      const bool ownChannel = j < own;
      b.Check(CMatrixPage::Button(g, j),
              ui::FieldAccess<Record, int64_t>{
                  [g, bit, ownChannel](const Record& r) -> int64_t { return ownChannel && (r.groups[g].channelMask & bit) ? 1 : 0; },
                  [g, bit, ownChannel](Record& r, const int64_t& v) {
                    uint32_t mask = r.groups[g].channelMask;
                    mask = ownChannel && v != 0 ? mask | bit : mask & ~bit;
                    r.groups[g].channelMask = mask;
                  }});
    }
    b.Check(CMatrixPage::kEnableBase + g, ui::FieldAccess<Record, int64_t>{
                                              [g](const Record& r) -> int64_t { return r.groups[g].enable ? 1 : 0; },
                                              [g](Record& r, const int64_t& v) { r.groups[g].enable = v != 0 ? 1 : 0; }});
  }
  return b;
}

}  // namespace

CMatrixPage::CMatrixPage(QWidget* parent, PageContext context)
    : CParamPage(MatrixTemplate(context), kDialogId, parent, std::move(context)) {
  for (int g = 0; g < matrix::kPageGroups; ++g)
    for (int j = 0; j < matrix::kRowButtons; ++j)
      if (auto* b = Item<QAbstractButton>(Button(g, j))) b->setCheckable(true);
  CCfgManager* m = Context().manager;
  highCapacity_ = m && m->HasFunction(30) && m->GetRawChannelCount() > 16;
  HideAll();
}

int CMatrixPage::OwnChannels() {
  CCfgManager* m = Context().manager;
  return m ? std::clamp(m->GetChannelCount(), 0, matrix::kMaxChannels) : 0;
}

void CMatrixPage::HideAll() {
  for (int g = 0; g < matrix::kPageGroups; ++g) {
    for (int j = 0; j < matrix::kRowButtons; ++j) ShowItem(Button(g, j), false);
    for (int id : {kEnableBase + g, kNumberBase + g, kFirstPageBase + g, kSecondPageBase + g}) ShowItem(id, false);
  }
}

void CMatrixPage::Load() {
  OnRefresh();
  ShowLoaded();
}

void CMatrixPage::OnRefresh() {
  record_ = matrix::MatrixPageRecord{};
  loaded_ = RunRecordTask(CParamTaskDlg::kRefresh, kPageCommand, Bytes());
  EnableItem(kSave, loaded_);
  HideAll();
  if (!loaded_) return;
  paging_ = matrix::PagingCount(record_, highCapacity_, OwnChannels());
  ShowGroups();
  SetChanged(false);
}

void CMatrixPage::ShowGroups() {
  HideAll();
  const int own = OwnChannels();
  const int shown = matrix::FirstRowButtons(own);
  for (int g = 0; g < matrix::GroupCount(record_); ++g) {
    ShowItem(kEnableBase + g, true);
    ShowItem(kNumberBase + g, true);
    ShowItem(kFirstPageBase + g, paging_ > 16);
    ShowItem(kSecondPageBase + g, paging_ > 16);
    for (int j = 0; j < shown; ++j) ShowItem(Button(g, j), true);
  }
  GroupFields(matrix::GroupCount(record_), own).Show(*this, record_);
}

void CMatrixPage::OnArrow(int group, bool second) {
  if (group < 0 || group >= matrix::kPageGroups) return;
  const matrix::PageShow show = matrix::ArrowShow(second, paging_);
  for (int j = 0; j < matrix::kRowButtons; ++j) {
    const int state = show.state[static_cast<size_t>(j)];
    if (state >= 0) ShowItem(Button(group, j), state == 1);
  }
}

void CMatrixPage::OnSave() {
  if (!loaded_) return;
  GroupFields(matrix::GroupCount(record_), OwnChannels()).Read(*this, record_);
  if (!RunRecordTask(CParamTaskDlg::kSave, kPageCommand, Bytes())) {
    ShowOperationFailed();
    return;
  }
  ShowGroups();
  SetChanged(false);
  ShowRestartNotice();
}

void CMatrixPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
  if (id >= kFirstPageBase && id < kFirstPageBase + matrix::kPageGroups) OnArrow(id - kFirstPageBase, false);
  if (id >= kSecondPageBase && id < kSecondPageBase + matrix::kPageGroups) OnArrow(id - kSecondPageBase, true);
}

}  // namespace tavix::paramdesk
