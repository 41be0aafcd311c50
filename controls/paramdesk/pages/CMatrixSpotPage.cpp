#include "controls/paramdesk/pages/CMatrixSpotPage.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <string>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::paramdesk {

namespace {

constexpr const char* kMatrixSpotRowLabels[matrix::kSpotRowCount] = {"View 1", "View 4", "View 8", "View 9", "View 16"};

ui::DialogTemplate SpotTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "MATRIX SPOT";
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {CMatrixSpotPage::kHeading, K::Static, c.T("MATRIX SPOT"), 10, 8, 120, 10},
      {CMatrixSpotPage::kEnable, K::CheckBox, c.T("Enable Tour"), 10, 24, 80, 11},
      {2001, K::Static, c.T("Interval"), 100, 26, 40, 10},
      {CMatrixSpotPage::kInterval, K::Edit, "", 142, 24, 30, 13, S::Number},
      {2002, K::Static, c.T("Sec."), 176, 26, 30, 10},
      {CMatrixSpotPage::kAllChoose, K::CheckBox, c.T("All Choose"), 220, 24, 80, 11},
  };
  for (int r = 0; r < matrix::kSpotRowCount; ++r) {
    const int y = 48 + 30 * r;
    t.controls.push_back({2010 + r, K::Static, c.T(kMatrixSpotRowLabels[r]), 10, y + 3, 40, 10});
    for (int j = 0; j < matrix::kSpotRows[r].maxButtons; ++j)
      t.controls.push_back({matrix::kSpotRows[r].firstButton + j, K::PushButton, std::to_string(j + 1), 52 + 17 * j, y,
                            16, 14, S::Hidden | S::NoTranslate});
  }
  t.controls.push_back({CMatrixSpotPage::kSave, K::PushButton, c.T("Save"), 218, 230, 50, 14});
  t.controls.push_back({CMatrixSpotPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 230, 50, 14});
  return t;
}

// The form's fields: an unreadable interval keeps the one shown last.
const ui::FieldBindings<matrix::SpotForm>& SpotFields() {
  using Form = matrix::SpotForm;
  static const ui::FieldBindings<Form> fields = [] {
    ui::FieldBindings<Form> b;
    b.Check(CMatrixSpotPage::kEnable, &Form::enable).Int(CMatrixSpotPage::kInterval, &Form::interval).Keep();
    for (size_t r = 0; r < matrix::kSpotRowCount; ++r) {
      for (size_t j = 0; j < static_cast<size_t>(matrix::kSpotRows[r].maxButtons); ++j) {
        b.Check(matrix::kSpotRows[r].firstButton + static_cast<int>(j),
                ui::FieldAccess<Form, int64_t>{[r, j](const Form& f) -> int64_t { return f.checks[r][j] ? 1 : 0; },
                                               [r, j](Form& f, const int64_t& v) { f.checks[r][j] = v != 0; }});
      }
    }
    return b;
  }();
  return fields;
}

}  // namespace

CMatrixSpotPage::CMatrixSpotPage(QWidget* parent, PageContext context)
    : CParamPage(SpotTemplate(context), kDialogId, parent, std::move(context)) {
  for (const matrix::SpotRow& row : matrix::kSpotRows)
    for (int j = 0; j < row.maxButtons; ++j)
      if (auto* b = Item<QAbstractButton>(row.firstButton + j)) b->setCheckable(true);
  CCfgManager* m = Context().manager;
  layout_ = matrix::LayoutFor(m ? m->GetRawChannelCount() : 0);
  LimitText(kInterval, 3);
  if (QWidget* interval = GetDlgItem(kInterval)) interval->installEventFilter(this);
}

CMatrixSpotPage::~CMatrixSpotPage() {
  if (QWidget* interval = GetDlgItem(kInterval)) interval->removeEventFilter(this);
}

int CMatrixSpotPage::ShownButtons(int row) const {
  if (row < 0 || row >= matrix::kSpotRowCount) return 0;
  int n = 0;
  for (int j = 0; j < matrix::kSpotRows[row].maxButtons; ++j) {
    const QWidget* w = GetDlgItem(matrix::kSpotRows[row].firstButton + j);
    n += w && !w->isHidden();
  }
  return n;
}

void CMatrixSpotPage::Load() {
  OnRefresh();
  ShowLoaded();
}

void CMatrixSpotPage::OnRefresh() {
  matrix::SpotMatrixRecord read{};
  const bool ok = RunRecordTask(CParamTaskDlg::kRefresh, kPageCommand,
                                {reinterpret_cast<uint8_t*>(&read), sizeof read});
  // The form stays as it was, but a record that was not read is never sent.
  loaded_ = ok;
  EnableItem(kSave, ok);
  if (!ok) return;
  record_ = read;
  ShowRows();
  matrix::ShowSpot(record_, layout_, form_);
  ShowForm();
  SetChanged(false);
}

void CMatrixSpotPage::ShowRows() {
  for (int r = 0; r < matrix::kSpotRowCount; ++r) {
    const int shown = matrix::RowButtons(layout_, r);
    for (int j = 0; j < matrix::kSpotRows[r].maxButtons; ++j) ShowItem(matrix::kSpotRows[r].firstButton + j, j < shown);
  }
}

void CMatrixSpotPage::ShowForm() { SpotFields().Show(*this, form_); }

matrix::SpotForm CMatrixSpotPage::ReadForm() {
  matrix::SpotForm form = form_;
  SpotFields().Read(*this, form);
  return form;
}

void CMatrixSpotPage::OnAllChoose() {
  const int state = IsDlgButtonChecked(kAllChoose) == 1 ? 1 : 0;
  for (int r = 0; r < matrix::kSpotRowCount; ++r) {
    const int shown = matrix::RowButtons(layout_, r);
    for (int j = 0; j < shown; ++j) CheckDlgButton(matrix::kSpotRows[r].firstButton + j, state);
  }
}

void CMatrixSpotPage::ClampInterval() {
  helpers::ClampEditNumber(Item<QLineEdit>(kInterval), matrix::kIntervalMin, matrix::kIntervalMax);
}

void CMatrixSpotPage::OnSave() {
  if (!loaded_) return;
  const matrix::SpotForm form = ReadForm();
  matrix::SpotMatrixRecord next = record_;
  matrix::ApplySpot(form, layout_, next);
  if (!RunRecordTask(CParamTaskDlg::kSave, kPageCommand, {reinterpret_cast<uint8_t*>(&next), sizeof next})) {
    ShowOperationFailed();
    return;
  }
  record_ = next;
  form_ = form;
  ShowRows();
  matrix::ShowSpot(record_, layout_, form_);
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
