/*
 * Lets the user choose schedule, manual or stop recording for each of up to 32 channels, one
 * column of three radio buttons per channel. Load and ReadBack fetch the record, then Layout shows
 * the columns the device has and Fill checks their buttons. Modes pass between record and buttons
 * as a ColumnModes array through one set of bindings. Recount keeps the "All" buttons in step, and
 * OnSave sends the modes and then reads the record again.
 */
#include "controls/paramdesk/pages/CRecordControlPage.h"

#include <algorithm>
#include <array>
#include <span>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

// Row labels of the first and of the second block of 16 channels.
constexpr int kRecordControlRowLabels[2][3] = {{602, 604, 605}, {606, 607, 608}};
constexpr int kSecondModeLabel = 603;
constexpr const char* kRecordControlRowTexts[] = {"Schedule", "Manual", "Stop"};

// Everything but Refresh is created hidden; Layout shows the rest once a record has been read.
ui::DialogTemplate RecordControlTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "r_record";
  t.cx = 330;
  t.cy = 250;
  const ui::FormBuilder f({}, ui::FormLook{0, 10, 13, 11, 80});
  for (int block = 0; block < 2; ++block) {
    const int top = 10 + 90 * block;
    t.controls.push_back(
        f.Label(block == 0 ? CRecordControlPage::kModeLabel : kSecondModeLabel, c.T("Mode"), {7, top, 44}, S::Hidden));
    for (int row = 0; row < 3; ++row)
      t.controls.push_back(f.Label(kRecordControlRowLabels[block][row], c.T(kRecordControlRowTexts[row]),
                                   {7, top + 16 + 16 * row, 44}, S::Hidden));
    for (int col = 0; col < 16; ++col) {
      // Channel index 20 falls in the second block, column 4: x = 56 + 60 = 116, with the block's
      // top at 100.
      const int channel = 16 * block + col;
      const int x = 56 + 15 * col;
      t.controls.push_back(f.Label(CRecordControlPage::kFirstColumnLabel + channel, std::to_string(channel + 1),
                                   {x, top, 14}, S::Hidden | S::NoTranslate));
      // The first button of each column starts a new group, so checking one channel's mode leaves
      // the other channels alone.
      for (int row = 0; row < 3; ++row)
        t.controls.push_back({CRecordControlPage::RadioId(channel, row), K::RadioButton, "", x, top + 15 + 16 * row, 12,
                              11, S::Hidden | (row == 0 ? S::GroupStart : 0u)});
    }
  }
  t.controls.push_back(f.Label(CRecordControlPage::kAllLabel, c.T("All"), {300, 10, 24}, S::Hidden));
  t.controls.push_back(
      {CRecordControlPage::kAllSchedule, K::RadioButton, "", 302, 25, 12, 11, S::Hidden | S::GroupStart});
  t.controls.push_back({CRecordControlPage::kAllManual, K::RadioButton, "", 302, 41, 12, 11, S::Hidden});
  t.controls.push_back({CRecordControlPage::kAllStop, K::RadioButton, "", 302, 57, 12, 11, S::Hidden});
  t.controls.push_back({CRecordControlPage::kSave, K::PushButton, c.T("Save"), 218, 226, 50, 14, S::Hidden});
  t.controls.push_back({CRecordControlPage::kRefresh, K::PushButton, c.T("Refresh"), 274, 226, 50, 14});
  return t;
}

// The mode each channel's column shows (2 schedule, 1 manual, 0 stop), -1 for none.
using ColumnModes = std::array<int64_t, 32>;
// Indexed by row, so the order must match RadioId's rows and the "All" buttons: row 0 means mode
// 2, row 2 means mode 0.
constexpr int64_t kRowModes[3] = {2, 1, 0};  // schedule, manual and stop rows

const ui::FieldBindings<ColumnModes>& ColumnBindings() {
  // Built once and shared by every page. The bindings hold only control ids and array positions,
  // no page state, so the page is passed in on each Read and Show.
  static const ui::FieldBindings<ColumnModes> kBindings = [] {
    using B = ui::FieldBindings<ColumnModes>;
    B b;
    for (int channel = 0; channel < 32; ++channel) {
      const size_t at = static_cast<size_t>(channel);
      b.Radio({CRecordControlPage::RadioId(channel, 0), CRecordControlPage::RadioId(channel, 1),
               CRecordControlPage::RadioId(channel, 2)},
              B::Access<int64_t>{[at](const ColumnModes& m) { return m[at]; },
                                 [at](ColumnModes& m, const int64_t& mode) { m[at] = mode; }},
              {std::begin(kRowModes), std::end(kRowModes)});
    }
    return b;
  }();
  return kBindings;
}

std::span<uint8_t> Bytes(RecordControlPageRecord& r) { return {reinterpret_cast<uint8_t*>(&r), sizeof r}; }

}  // namespace

CRecordControlPage::CRecordControlPage(QWidget* parent, PageContext context)
    : CParamPage(RecordControlTemplate(context), kDialogId, parent, std::move(context)) {}

void CRecordControlPage::Load() {
  const PageContext& c = Context();
  // Cleared first, so a failed read does not leave an earlier record behind.
  record_ = RecordControlPageRecord{};
  int32_t read = 0;
  if (c.calls && c.tasks && c.runTasks) {
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGet, kPageCommand, &read, Bytes(record_), -1);
    c.runTasks(batch);
  }
  loaded_ = read != 0;
  // Runs after a failed read too, since it is what hides the columns then.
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
    // With 20 channels, columns 0 to 19 show, and the second block's row labels appear because 20
    // > 16.
    const bool shown = loaded_ && channel < Count();
    ShowItem(kFirstColumnLabel + channel, shown);
    for (int row = 0; row < 3; ++row) ShowItem(RadioId(channel, row), shown);
  }
  const bool second = loaded_ && Count() > 16;
  for (int id :
       {kSecondModeLabel, kRecordControlRowLabels[1][0], kRecordControlRowLabels[1][1], kRecordControlRowLabels[1][2]})
    ShowItem(id, second);
}

ColumnModes CRecordControlPage::ShownModes() const {
  ColumnModes modes;
  // Starts from -1, the value for a column with nothing checked, which OnSave and Recount tell
  // apart from stop, 0.
  modes.fill(-1);
  ColumnBindings().Read(*this, modes);
  return modes;
}

void CRecordControlPage::Fill() {
  // Starts from what is on screen so that columns without a known mode are shown again as they
  // were.
  ColumnModes modes = ShownModes();
  for (int channel = 0; channel < 32; ++channel) {
    const uint8_t mode = record_.recordMode[channel];
    if (mode <= 2) modes[static_cast<size_t>(channel)] = mode;  // an unknown mode leaves its column alone
  }
  ColumnBindings().Show(*this, modes);
  // Needed after the buttons are set, as the "All" buttons depend on all the columns shown.
  Recount();
}

void CRecordControlPage::Recount() {
  constexpr int kAll[] = {kAllSchedule, kAllManual, kAllStop};
  const ColumnModes modes = ShownModes();
  for (int row = 0; row < 3; ++row) {
    // Compares the columns in use with one mode. With 16 channels all on schedule, "All" schedule
    // is checked; with 15 on schedule and one on stop, none of the three is. Count() must not
    // exceed the array's 32 entries.
    const int checked =
        static_cast<int>(std::count(modes.begin(), modes.begin() + Count(), kRowModes[static_cast<size_t>(row)]));
    CheckDlgButton(kAll[row], checked == Count() ? 1 : 0);
  }
}

void CRecordControlPage::OnSave() {
  if (!loaded_) return;
  // Only the columns shown are read; a column with nothing checked keeps its mode.
  const ColumnModes modes = ShownModes();
  for (int channel = 0; channel < Count(); ++channel) {
    if (modes[static_cast<size_t>(channel)] >= 0)
      record_.recordMode[channel] = static_cast<uint8_t>(modes[static_cast<size_t>(channel)]);
  }
  const PageContext& c = Context();
  int32_t saved = 0;
  if (c.calls && c.tasks && c.runTasks) {
    // The task works on a copy, so running the save cannot alter record_. The copy is declared
    // before the batch and so outlives it.
    RecordControlPageRecord sent = record_;
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kSave, kPageCommand, &saved, &sent, -1);
    c.runTasks(batch);
  }
  // After a failed save the page stays marked as changed, and record_ already holds the new modes,
  // so the user can save again.
  if (!saved) {
    ShowOperationFailed();
    return;
  }
  // The result is ignored because the save itself succeeded. If this read fails the columns are
  // hidden, but the restart notice still appears.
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
  // A failed read also blocks OnSave, until a later refresh succeeds.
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
    // Only a click that leaves the button checked sets the columns.
    if (IsDlgButtonChecked(id) != 1) return;
    ColumnModes modes;
    // Relies on the three "All" ids being consecutive in row order. All 32 columns are filled,
    // hidden ones included, but OnSave takes only the first Count() of them.
    modes.fill(kRowModes[id - kAllSchedule]);
    ColumnBindings().Show(*this, modes);
    return;
  }
  // The 96 ids are 32 channels with three buttons each. A single change can complete or break a
  // uniform row, so the "All" buttons are worked out again.
  if (id >= kFirstRadio && id < kFirstRadio + 96) {
    Recount();
    return;
  }
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
}

}  // namespace tavix::paramdesk
