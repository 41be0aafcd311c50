#include "controls/paramdesk/pages/CMatrixSpotPage.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <string>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"

namespace tavix::paramdesk {

namespace {

using P = CMatrixSpotPage;
namespace M = matrix;

constexpr const char* kRowLabels[M::kSpotRowCount] = {"View 1", "View 4", "View 8", "View 9", "View 16"};

ui::DialogTemplate SpotTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "MATRIX SPOT";
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {P::kHeading, K::Static, c.T("MATRIX SPOT"), 10, 8, 120, 10},
      {P::kEnable, K::CheckBox, c.T("Enable Tour"), 10, 24, 80, 11},
      {2001, K::Static, c.T("Interval"), 100, 26, 40, 10},
      {P::kInterval, K::Edit, "", 142, 24, 30, 13, S::Number},
      {2002, K::Static, c.T("Sec."), 176, 26, 30, 10},
      {P::kAllChoose, K::CheckBox, c.T("All Choose"), 220, 24, 80, 11},
  };
  for (int r = 0; r < M::kSpotRowCount; ++r) {
    const int y = 48 + 30 * r;
    t.controls.push_back({2010 + r, K::Static, c.T(kRowLabels[r]), 10, y + 3, 40, 10});
    for (int j = 0; j < M::kSpotRows[r].maxButtons; ++j)
      t.controls.push_back({M::kSpotRows[r].firstButton + j, K::PushButton, std::to_string(j + 1), 52 + 17 * j, y, 16, 14,
                            S::Hidden | S::NoTranslate});
  }
  t.controls.push_back({P::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14});
  t.controls.push_back({P::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14});
  return t;
}

}  // namespace

CMatrixSpotPage::CMatrixSpotPage(QWidget* parent, PageContext context)
    : CParamPage(SpotTemplate(context), kDialogId, parent, std::move(context)) {
  for (const M::SpotRow& row : M::kSpotRows)
    for (int j = 0; j < row.maxButtons; ++j)
      if (auto* b = Item<QAbstractButton>(row.firstButton + j)) b->setCheckable(true);
  CCfgManager* m = Context().manager;
  layout_ = M::LayoutFor(m ? m->GetRawChannelCount() : 0);
  LimitText(kInterval, 3);
  if (QWidget* interval = GetDlgItem(kInterval)) interval->installEventFilter(this);
}

CMatrixSpotPage::~CMatrixSpotPage() {
  if (QWidget* interval = GetDlgItem(kInterval)) interval->removeEventFilter(this);
}

int CMatrixSpotPage::ShownButtons(int row) const {
  if (row < 0 || row >= M::kSpotRowCount) return 0;
  int n = 0;
  for (int j = 0; j < M::kSpotRows[row].maxButtons; ++j) {
    const QWidget* w = GetDlgItem(M::kSpotRows[row].firstButton + j);
    n += w && !w->isHidden();
  }
  return n;
}

void CMatrixSpotPage::Load() {
  OnRefresh();
  ShowLoaded();
}

void CMatrixSpotPage::OnRefresh() {
  M::SpotMatrixRecord read{};
  const bool ok = RunRecordTask(CParamTaskDlg::kRefresh, kPageCommand,
                                {reinterpret_cast<uint8_t*>(&read), sizeof read});
  // The form stays as it was, but a record that was not read is never sent.
  loaded_ = ok;
  EnableItem(kSave, ok);
  if (!ok) return;
  record_ = read;
  ShowRows();
  M::ShowSpot(record_, layout_, form_);
  ShowForm();
  SetChanged(false);
}

void CMatrixSpotPage::ShowRows() {
  for (int r = 0; r < M::kSpotRowCount; ++r) {
    const int shown = M::RowButtons(layout_, r);
    for (int j = 0; j < M::kSpotRows[r].maxButtons; ++j) ShowItem(M::kSpotRows[r].firstButton + j, j < shown);
  }
}

void CMatrixSpotPage::ShowForm() {
  CheckDlgButton(kEnable, form_.enable ? 1 : 0);
  SetDlgItemInt(kInterval, form_.interval);
  for (int r = 0; r < M::kSpotRowCount; ++r)
    for (int j = 0; j < M::kSpotRows[r].maxButtons; ++j)
      CheckDlgButton(M::kSpotRows[r].firstButton + j, form_.checks[static_cast<size_t>(r)][static_cast<size_t>(j)] ? 1 : 0);
}

M::SpotForm CMatrixSpotPage::ReadForm() {
  M::SpotForm form = form_;
  form.enable = IsDlgButtonChecked(kEnable) == 1;
  bool ok = false;
  const int interval = GetDlgItemInt(kInterval, &ok);
  if (ok) form.interval = interval;  // an unreadable interval keeps the one shown last
  for (int r = 0; r < M::kSpotRowCount; ++r)
    for (int j = 0; j < M::kSpotRows[r].maxButtons; ++j)
      form.checks[static_cast<size_t>(r)][static_cast<size_t>(j)] = IsDlgButtonChecked(M::kSpotRows[r].firstButton + j) == 1;
  return form;
}

void CMatrixSpotPage::OnAllChoose() {
  const int state = IsDlgButtonChecked(kAllChoose) == 1 ? 1 : 0;
  for (int r = 0; r < M::kSpotRowCount; ++r) {
    const int shown = M::RowButtons(layout_, r);
    for (int j = 0; j < shown; ++j) CheckDlgButton(M::kSpotRows[r].firstButton + j, state);
  }
}

void CMatrixSpotPage::ClampInterval() { helpers::ClampEditNumber(Item<QLineEdit>(kInterval), M::kIntervalMin, M::kIntervalMax); }

void CMatrixSpotPage::OnSave() {
  if (!loaded_) return;
  const M::SpotForm form = ReadForm();
  M::SpotMatrixRecord next = record_;
  M::ApplySpot(form, layout_, next);
  if (!RunRecordTask(CParamTaskDlg::kSave, kPageCommand, {reinterpret_cast<uint8_t*>(&next), sizeof next})) {
    ShowOperationFailed();
    return;
  }
  record_ = next;
  form_ = form;
  ShowRows();
  M::ShowSpot(record_, layout_, form_);
  ShowForm();
  SetChanged(false);
  ShowRestartNotice();
}

bool CMatrixSpotPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == GetDlgItem(kInterval)) ClampInterval();
  return CParamPage::eventFilter(watched, event);
}

void CMatrixSpotPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
  if (id == kAllChoose) OnAllChoose();
}

}  // namespace tavix::paramdesk
