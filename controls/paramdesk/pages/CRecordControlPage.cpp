#include "controls/paramdesk/pages/CRecordControlPage.h"

#include <algorithm>
#include <span>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"

namespace tavix::paramdesk {

namespace {

// Row labels of the first and of the second block of 16 channels.
constexpr int kRecordControlRowLabels[2][3] = {{602, 604, 605}, {606, 607, 608}};
constexpr int kSecondModeLabel = 603;
constexpr const char* kRecordControlRowTexts[] = {"Schedule", "Manual", "Stop"};

ui::DialogTemplate RecordControlTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "r_record";
  t.cx = 330;
  t.cy = 250;
  auto label = [&](int id, const std::string& text, int x, int y, int cx, uint32_t style = 0) {
    return ui::ControlSpec{id, K::Static, text, x, y, cx, 10, style};
  };
  for (int block = 0; block < 2; ++block) {
    const int top = 10 + 90 * block;
    t.controls.push_back(
        label(block == 0 ? CRecordControlPage::kModeLabel : kSecondModeLabel, c.T("Mode"), 7, top, 44, S::Hidden));
    for (int row = 0; row < 3; ++row)
      t.controls.push_back(label(kRecordControlRowLabels[block][row], c.T(kRecordControlRowTexts[row]), 7,
                                 top + 16 + 16 * row, 44, S::Hidden));
    for (int col = 0; col < 16; ++col) {
      const int channel = 16 * block + col;
      const int x = 56 + 15 * col;
      t.controls.push_back(label(CRecordControlPage::kFirstColumnLabel + channel, std::to_string(channel + 1), x, top,
                                 14, S::Hidden | S::NoTranslate));
      for (int row = 0; row < 3; ++row)
        t.controls.push_back({CRecordControlPage::RadioId(channel, row), K::RadioButton, "", x, top + 15 + 16 * row, 12,
                              11, S::Hidden | (row == 0 ? S::GroupStart : 0u)});
    }
  }
  t.controls.push_back(label(CRecordControlPage::kAllLabel, c.T("All"), 300, 10, 24, S::Hidden));
  t.controls.push_back(
      {CRecordControlPage::kAllSchedule, K::RadioButton, "", 302, 25, 12, 11, S::Hidden | S::GroupStart});
  t.controls.push_back({CRecordControlPage::kAllManual, K::RadioButton, "", 302, 41, 12, 11, S::Hidden});
  t.controls.push_back({CRecordControlPage::kAllStop, K::RadioButton, "", 302, 57, 12, 11, S::Hidden});
  t.controls.push_back({CRecordControlPage::kSave, K::PushButton, c.T("Save"), 218, 226, 50, 14, S::Hidden});
  t.controls.push_back({CRecordControlPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 226, 50, 14});
  return t;
}

std::span<uint8_t> Bytes(RecordControlPageRecord& r) { return {reinterpret_cast<uint8_t*>(&r), sizeof r}; }

}  // namespace

CRecordControlPage::CRecordControlPage(QWidget* parent, PageContext context)
    : CParamPage(RecordControlTemplate(context), kDialogId, parent, std::move(context)) {}

void CRecordControlPage::Load() {
  const PageContext& c = Context();
  record_ = RecordControlPageRecord{};
  int32_t read = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGet, kPageCommand, &read, Bytes(record_), -1);
    c.runTasks(batch);
  }
  loaded_ = read != 0;
  Layout();
  if (loaded_) Fill();
  SetChanged(false);
  ShowLoaded();
}

void CRecordControlPage::Layout() {
  for (int id :
       {int(kModeLabel), kRecordControlRowLabels[0][0], kRecordControlRowLabels[0][1], kRecordControlRowLabels[0][2],
        int(kAllLabel), int(kAllSchedule), int(kAllManual), int(kAllStop), int(kSave)})
    ShowItem(id, loaded_);
  for (int channel = 0; channel < 32; ++channel) {
    const bool shown = loaded_ && channel < Count();
    ShowItem(kFirstColumnLabel + channel, shown);
    for (int row = 0; row < 3; ++row) ShowItem(RadioId(channel, row), shown);
  }
  const bool second = loaded_ && Count() > 16;
  for (int id :
       {kSecondModeLabel, kRecordControlRowLabels[1][0], kRecordControlRowLabels[1][1], kRecordControlRowLabels[1][2]})
    ShowItem(id, second);
}

void CRecordControlPage::Fill() {
  for (int channel = 0; channel < 32; ++channel) {
    const uint8_t mode = record_.recordMode[channel];
    if (mode > 2) continue;  // a mode the page does not know leaves its column alone
    const int checked = mode == 2 ? kScheduleRow : mode == 1 ? kManualRow : kStopRow;
    for (int row = 0; row < 3; ++row) CheckDlgButton(RadioId(channel, row), row == checked ? 1 : 0);
  }
  Recount();
}

void CRecordControlPage::Recount() {
  constexpr int kAll[] = {kAllSchedule, kAllManual, kAllStop};
  for (int row = 0; row < 3; ++row) {
    int checked = 0;
    for (int channel = 0; channel < Count(); ++channel) checked += IsDlgButtonChecked(RadioId(channel, row)) == 1;
    CheckDlgButton(kAll[row], checked == Count() ? 1 : 0);
  }
}

void CRecordControlPage::OnSave() {
  if (!loaded_) return;
  for (int channel = 0; channel < Count(); ++channel) {
    if (IsDlgButtonChecked(RadioId(channel, kScheduleRow)) == 1)
      record_.recordMode[channel] = 2;
    else if (IsDlgButtonChecked(RadioId(channel, kManualRow)) == 1)
      record_.recordMode[channel] = 1;
    else if (IsDlgButtonChecked(RadioId(channel, kStopRow)) == 1)
      record_.recordMode[channel] = 0;
  }
  const PageContext& c = Context();
  int32_t saved = 0;
  if (c.calls && c.tasks && c.runTasks) {
    RecordControlPageRecord sent = record_;
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kSave, kPageCommand, &saved, &sent, -1);
    c.runTasks(batch);
  }
  if (!saved) {
    ShowOperationFailed();
    return;
  }
  ReadBack();
  SetChanged(false);
  ShowRestartNotice();
}

// Reads the record from the device again; the columns follow what was read.
bool CRecordControlPage::ReadBack() {
  const PageContext& c = Context();
  int32_t read = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kRefresh, kPageCommand, &read, Bytes(record_), -1);
    c.runTasks(batch);
  }
  loaded_ = read != 0;
  Layout();
  if (loaded_) Fill();
  return loaded_;
}

void CRecordControlPage::OnRefresh() {
  if (!ReadBack()) ShowOperationFailed();
  SetChanged(false);
}

void CRecordControlPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id >= kAllSchedule && id <= kAllStop) {
    if (IsDlgButtonChecked(id) != 1) return;
    const int row = id - kAllSchedule;
    for (int channel = 0; channel < 32; ++channel)
      for (int r = 0; r < 3; ++r) CheckDlgButton(RadioId(channel, r), r == row ? 1 : 0);
    return;
  }
  if (id >= kFirstRadio && id < kFirstRadio + 96) {
    Recount();
    return;
  }
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
}

}  // namespace tavix::paramdesk
