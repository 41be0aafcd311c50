#include "controls/paramdesk/pages/CMatrixPage.h"

#include <QAbstractButton>
#include <string>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"

namespace tavix::paramdesk {

namespace {

using P = CMatrixPage;
namespace M = matrix;

ui::DialogTemplate MatrixTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "MATRIX CONFIG";
  t.cx = 330;
  t.cy = 250;
  for (int g = 0; g < M::kPageGroups; ++g) {
    const int y = 12 + 50 * g;
    t.controls.push_back({P::kEnableBase + g, K::CheckBox, c.T("MatrixGroup"), 10, y, 80, 11, S::Hidden});
    t.controls.push_back({P::kNumberBase + g, K::Static, std::to_string(g + 1), 94, y + 2, 20, 10, S::Hidden | S::NoTranslate});
    for (int j = 0; j < M::kRowButtons; ++j) {
      t.controls.push_back({P::Button(g, j), K::PushButton, std::to_string(j + 1), 10 + 17 * (j % 16), y + 16, 16, 14,
                            S::Hidden | S::NoTranslate});
    }
    t.controls.push_back({P::kFirstPageBase + g, K::PushButton, "<", 286, y + 16, 14, 14, S::Hidden | S::NoTranslate});
    t.controls.push_back({P::kSecondPageBase + g, K::PushButton, ">", 302, y + 16, 14, 14, S::Hidden | S::NoTranslate});
  }
  t.controls.push_back({P::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14});
  t.controls.push_back({P::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14});
  return t;
}

}  // namespace

CMatrixPage::CMatrixPage(QWidget* parent, PageContext context)
    : CParamPage(MatrixTemplate(context), kDialogId, parent, std::move(context)) {
  for (int g = 0; g < M::kPageGroups; ++g)
    for (int j = 0; j < M::kRowButtons; ++j)
      if (auto* b = Item<QAbstractButton>(Button(g, j))) b->setCheckable(true);
  CCfgManager* m = Context().manager;
  highCapacity_ = m && m->HasFunction(30) && m->GetRawChannelCount() > 16;
  HideAll();
}

int CMatrixPage::OwnChannels() {
  CCfgManager* m = Context().manager;
  return m ? std::clamp(m->GetChannelCount(), 0, M::kMaxChannels) : 0;
}

void CMatrixPage::HideAll() {
  for (int g = 0; g < M::kPageGroups; ++g) {
    for (int j = 0; j < M::kRowButtons; ++j) ShowItem(Button(g, j), false);
    for (int id : {kEnableBase + g, kNumberBase + g, kFirstPageBase + g, kSecondPageBase + g}) ShowItem(id, false);
  }
}

void CMatrixPage::Load() {
  OnRefresh();
  ShowLoaded();
}

void CMatrixPage::OnRefresh() {
  record_ = M::MatrixPageRecord{};
  loaded_ = RunRecordTask(CParamTaskDlg::kRefresh, kPageCommand, Bytes());
  EnableItem(kSave, loaded_);
  HideAll();
  if (!loaded_) return;
  paging_ = M::PagingCount(record_, highCapacity_, OwnChannels());
  ShowGroups();
  SetChanged(false);
}

void CMatrixPage::ShowGroups() {
  HideAll();
  const int own = OwnChannels();
  const int shown = M::FirstRowButtons(own);
  for (int g = 0; g < M::GroupCount(record_); ++g) {
    ShowItem(kEnableBase + g, true);
    ShowItem(kNumberBase + g, true);
    ShowItem(kFirstPageBase + g, paging_ > 16);
    ShowItem(kSecondPageBase + g, paging_ > 16);
    for (int j = 0; j < shown; ++j) ShowItem(Button(g, j), true);
    const std::vector<bool> checks = M::GroupChecks(record_, g, own);
    for (int j = 0; j < M::kRowButtons; ++j) CheckDlgButton(Button(g, j), checks[static_cast<size_t>(j)] ? 1 : 0);
    CheckDlgButton(kEnableBase + g, record_.groups[g].enable ? 1 : 0);
  }
}

void CMatrixPage::OnArrow(int group, bool second) {
  if (group < 0 || group >= M::kPageGroups) return;
  const M::PageShow show = M::ArrowShow(second, paging_);
  for (int j = 0; j < M::kRowButtons; ++j) {
    const int state = show.state[static_cast<size_t>(j)];
    if (state >= 0) ShowItem(Button(group, j), state == 1);
  }
}

void CMatrixPage::OnSave() {
  if (!loaded_) return;
  const int own = OwnChannels();
  for (int g = 0; g < M::GroupCount(record_); ++g) {
    std::vector<bool> checks(M::kRowButtons, false);
    for (int j = 0; j < M::kRowButtons; ++j) checks[static_cast<size_t>(j)] = IsDlgButtonChecked(Button(g, j)) == 1;
    record_.groups[g].enable = IsDlgButtonChecked(kEnableBase + g) == 1 ? 1 : 0;
    record_.groups[g].channelMask = M::MaskOf(checks, own);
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
  if (id >= kFirstPageBase && id < kFirstPageBase + M::kPageGroups) OnArrow(id - kFirstPageBase, false);
  if (id >= kSecondPageBase && id < kSecondPageBase + M::kPageGroups) OnArrow(id - kSecondPageBase, true);
}

}  // namespace tavix::paramdesk
