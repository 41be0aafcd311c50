/*
 * Shows the reboot time and the file deletion age of a device, and writes them back through the
 * configuration manager. Values travel from record_ through maintain::Show into plain fields, then
 * through the bindings into the controls; saving runs the same path backwards. Each load resets
 * the controls before the record is shown, because showing it adjusts some of what the reset has
 * just set. After a save the record is read again, so the page ends up with what the manager
 * returns rather than with what was typed.
 */
#include "controls/paramdesk/pages/CAutoMaintainPage.h"

#include <QComboBox>
#include <QLineEdit>

#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "ui/kit/FieldBindings.h"

namespace tavix::paramdesk {

namespace {

// The same page number is used for reading, saving and refreshing, so all three work on one kind
// of record.
constexpr int kPageMaintain = 57;

// The days edit starts hidden and appears through ShowDaysRow once "Custom" is in force.
ui::DialogTemplate MaintainTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using P = CAutoMaintainPage;
  ui::DialogTemplate t;
  t.caption = c.T("AUTO MAINTAIN");
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {P::kTitle, K::Static, c.T("AUTO MAINTAIN"), 7, 4, 100, 10, ui::CtrlStyle::Hidden},
      {2001, K::Static, c.T("Auto-Reboot System"), 12, 24, 90, 10},
      {P::kRebootDay, K::ComboDropList, "", 106, 22, 90, 120},
      {2002, K::Static, "----", 202, 24, 16, 10, ui::CtrlStyle::NoTranslate},
      {P::kRebootHour, K::ComboDropList, "", 222, 22, 60, 120},
      {P::kDeleteLabel, K::Static, c.T("Auto-Delete Old Files"), 12, 48, 90, 10},
      {P::kDelete, K::ComboDropList, "", 106, 46, 90, 60},
      {P::kDaysLead, K::Static, "----", 202, 48, 16, 10, ui::CtrlStyle::NoTranslate},
      {P::kDays, K::Edit, "", 222, 46, 24, 13, ui::CtrlStyle::Number | ui::CtrlStyle::Hidden},
      {P::kDaysUnit, K::Static, c.T("Day(s) Ago"), 250, 48, 60, 10},
      {P::kDefault, K::PushButton, c.T("Default"), 156, 226, 50, 14, ui::CtrlStyle::Hidden},
      {P::kSave, K::PushButton, c.T("Save"), 212, 226, 50, 14},
      {P::kRefresh, K::PushButton, c.T("Refresh"), 268, 226, 50, 14},
  };
  return t;
}

// The page's fields; the days are shown only with "Custom" (the edit keeps its text else).
ui::FieldBindings<maintain::Fields> MaintainBindings(bool days) {
  using P = CAutoMaintainPage;
  using F = maintain::Fields;
  using B = ui::FieldBindings<F>;
  B b;
  b.ComboIndex(P::kRebootDay, &F::day);
  b.ComboIndex(P::kRebootHour, &F::hour);
  // The list has two entries, so the flag maps to position 1 for "Custom" and 0 for "NEVER".
  // Reading back tests for exactly 1, so an empty selection of -1 gives false.
  b.ComboIndex(P::kDelete,
               B::Access<int64_t>{[](const F& f) { return int64_t{f.custom ? 1 : 0}; },
                                  [](F& f, const int64_t& entry) { f.custom = entry == 1; }},
               {});
  if (days) b.Int(P::kDays, &F::days).Keep();  // no number reads as 0
  return b;
}

}  // namespace

// The lists must be filled here, before the first Load, since the bindings select entries by
// position. The controls stay disabled until a record has been read.
CAutoMaintainPage::CAutoMaintainPage(QWidget* parent, PageContext context)
    : CParamPage(MaintainTemplate(context), kDialogId, parent, context) {
  const PageContext& c = Context();
  if (auto* days = Item<QComboBox>(kRebootDay)) {
    for (const std::string& item : maintain::DayItems()) days->addItem(QString::fromStdString(c.T(item)));
  }
  if (auto* hours = Item<QComboBox>(kRebootHour)) {
    for (const std::string& item : maintain::HourItems()) hours->addItem(QString::fromStdString(item));
  }
  if (auto* del = Item<QComboBox>(kDelete)) {
    del->addItem(QString::fromStdString(c.T("NEVER")));
    del->addItem(QString::fromStdString(c.T("Custom")));
  }
  // Two characters keep the entry below 100; OnCommand then holds the number to its real range.
  LimitText(kDays, 2);
  // Without a manager the switch counts as off and the deletion row stays visible.
  hideDelete_ = c.manager && c.manager->GetSwitchDefaultOff("CfgFunction", "FUNC_AutoMaintain_HideDel") != 0;
  if (hideDelete_) {
    for (int id : {kDeleteLabel, kDelete, kDaysLead, kDays, kDaysUnit}) ShowItem(id, false);
  }
  ResetControls(false);
}

// With no manager, or a failed read, loaded_ is false and the record is not shown.
// SetChanged(false) comes after the controls are filled, so a change mark raised by the filling
// does not remain.
void CAutoMaintainPage::Load() {
  CCfgManager* m = Context().manager;
  loaded_ = m && m->GetParam(kPageMaintain, &record_, -1) != 0;
  ResetControls(loaded_);
  if (loaded_) ShowRecord();
  SetChanged(false);
  ShowLoaded();
}

// Puts the deletion list back to "NEVER" whether or not the controls are enabled. Call it before
// ShowRecord; called afterwards it would wipe the shown choice and enable the hour again.
void CAutoMaintainPage::ResetControls(bool enable) {
  for (int id : {kRebootDay, kRebootHour, kDelete, kSave, kRefresh}) EnableItem(id, enable);
  SetCurSel(kDelete, 0);
}

void CAutoMaintainPage::ShowDaysRow(bool show) {
  // When the deletion row is switched off as a whole, a later choice or load must not bring its
  // day fields back.
  if (hideDelete_) return;
  for (int id : {kDaysLead, kDays, kDaysUnit}) ShowItem(id, show);
}

// The days are bound only when the record says "Custom", so otherwise the edit keeps its earlier
// text. List entry 0 for the day leaves no use for an hour, so the hour list is disabled then.
void CAutoMaintainPage::ShowRecord() {
  const maintain::Fields f = maintain::Show(record_);
  MaintainBindings(f.custom).Show(*this, f);
  ShowDaysRow(f.custom);
  EnableItem(kRebootHour, f.day != 0);
}

void CAutoMaintainPage::ReadRecord() {
  // Nothing chosen reads as -1, not "Custom"; no number of days as 0.
  maintain::Fields f{-1, -1, false, 0};
  // The days are always read here, even when their edit is hidden. With day entry 3, hour entry 2,
  // "Custom" and "15", the fields become 3, 2, true and 15 before they are stored in record_.
  MaintainBindings(true).Read(*this, f);
  maintain::Store(f, record_);
}

// The controls are copied into record_ before the save is tried, so after a failure both the
// record and the screen still hold the edits. A successful save is followed by a fresh read, and
// the restart notice appears only if that read works too.
void CAutoMaintainPage::OnSave() {
  CCfgManager* m = Context().manager;
  ReadRecord();
  if (!m || m->SaveParam(kPageMaintain, &record_, -1) == 0) {
    ShowOperationFailed();
    return;
  }
  loaded_ = m->RefreshParam(kPageMaintain, &record_, -1, true) != 0;
  ResetControls(loaded_);
  if (!loaded_) {
    // ResetControls has just disabled everything, so Refresh is enabled again to leave a way to
    // retry.
    EnableItem(kRefresh, true);
    return;
  }
  ShowRecord();
  SetChanged(false);
  ShowRestartNotice();
}

// Reads without storing the controls first, so edits that were not saved are dropped once the read
// succeeds.
void CAutoMaintainPage::OnRefresh() {
  CCfgManager* m = Context().manager;
  loaded_ = m && m->RefreshParam(kPageMaintain, &record_, -1, true) != 0;
  ResetControls(loaded_);
  if (!loaded_) {
    EnableItem(kRefresh, true);
    return;
  }
  ShowRecord();
  SetChanged(false);
}

void CAutoMaintainPage::OnCommand(int id, int code) {
  if (code == kEditChange && id == kDays) {
    helpers::ClampEditNumber(Item<QLineEdit>(kDays), 1, maintain::kMaxDeleteDays);
    return;
  }
  if (code == kSelChange && id == kRebootDay) {
    EnableItem(kRebootHour, GetCurSel(kRebootDay) != 0);
    return;
  }
  if (code == kSelChange && id == kDelete) {
    const bool custom = GetCurSel(kDelete) == 1;
    // An empty edit starts at 1, the lowest number the clamp accepts. Text from an earlier choice
    // is kept, so switching to "NEVER" and back does not lose the number.
    if (custom && GetItemText(kDays).empty()) SetItemText(kDays, "1");
    ShowDaysRow(custom);
    return;
  }
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) OnRefresh();
}

}  // namespace tavix::paramdesk
