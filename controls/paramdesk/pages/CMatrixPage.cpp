#include "controls/paramdesk/pages/CMatrixPage.h"

#include <QAbstractButton>
#include <algorithm>
#include <vector>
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

// One group as the page shows it: its box and its channel buttons.
struct GroupForm {
  int64_t enable = 0;
  std::vector<bool> checks = std::vector<bool>(matrix::kRowButtons, false);
};

ui::FieldBindings<GroupForm> GroupFields(int group) {
  ui::FieldBindings<GroupForm> b;
  for (size_t j = 0; j < static_cast<size_t>(matrix::kRowButtons); ++j) {
    b.Check(CMatrixPage::Button(group, static_cast<int>(j)),
            ui::FieldAccess<GroupForm, int64_t>{[j](const GroupForm& f) -> int64_t { return f.checks[j] ? 1 : 0; },
                                                [j](GroupForm& f, const int64_t& v) { f.checks[j] = v != 0; }});
  }
  b.Check(CMatrixPage::kEnableBase + group, &GroupForm::enable);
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
    GroupFields(g).Show(*this, GroupForm{record_.groups[g].enable ? 1 : 0, matrix::GroupChecks(record_, g, own)});
  }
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
  const int own = OwnChannels();
  for (int g = 0; g < matrix::GroupCount(record_); ++g) {
    GroupForm form;
    GroupFields(g).Read(*this, form);
    record_.groups[g].enable = form.enable ? 1 : 0;
    record_.groups[g].channelMask = matrix::MaskOf(form.checks, own);
  }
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
