/*
 * Reads the device's version record and shows it as rows of subject and information. Load gets the
 * record through task batches and OnRefresh through the configuration manager; both then hand two
 * flags to Fill, which rebuilds the list from record_ and infrared_. The infrared block is
 * requested only after the version record has arrived, because a byte in that record decides
 * whether it is needed.
 */
#include "controls/paramdesk/pages/CVersionPage.h"

#include <cstring>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/VersionPageModel.h"
#include "ui/kit/ReportListView.h"

namespace tavix::paramdesk {

namespace {

constexpr int kPageVersionRecord = 6;
constexpr int kPageInfrared = 3;
constexpr uint8_t kInfraredType = 20;

ui::DialogTemplate VersionTemplate() {
  ui::DialogTemplate t;
  t.caption = "VERSION";
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {CVersionPage::kTitle, ui::CtrlKind::Static, "VERSION", 7, 4, 100, 10, ui::CtrlStyle::Hidden},
      {CVersionPage::kList, ui::CtrlKind::ReportList, "", 7, 16, 316, 226},
      {CVersionPage::kRefresh, ui::CtrlKind::PushButton, "Refresh", 270, 2, 50, 12, ui::CtrlStyle::Hidden},
  };
  return t;
}

}  // namespace

CVersionPage::CVersionPage(QWidget* parent, PageContext context)
    : CParamPage(VersionTemplate(), kDialogId, parent, std::move(context)) {}

void CVersionPage::Load() {
  const PageContext& c = Context();
  SetItemText(kRefresh, c.T("Refresh"));
  SetItemText(kTitle, c.T("VERSION"));
  bool loaded = false;
  bool infrared = false;
  // Cleared first, so bytes from an earlier load cannot be taken for this one.
  record_.fill(0);
  if (c.calls && c.tasks && c.runTasks) {
    int32_t got = 0;
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGet, kPageVersionRecord, &got, record_, -1);
    // got and batch are locals and got is tested on the next line, so runTasks has to finish the
    // batch before it returns.
    c.runTasks(batch);
    loaded = got != 0;
    // The type is taken as one byte straight from the raw buffer; the struct is built later, in
    // Fill.
    if (loaded && record_[offsetof(VersionPageRecord, deviceType)] == kInfraredType) {
      int32_t read = 0;
      infrared_.fill(0);
      CParamTaskDlg second(this, *c.calls, *c.tasks);
      second.AddTask(CParamTaskDlg::kGet, kPageInfrared, &read, InfraredBytes(), -1);
      c.runTasks(second);
      // A successful read is not enough: a first word of 0 also counts as having no infrared data.
      infrared = read != 0 && infrared_[0] != 0;
    }
  }
  Fill(loaded, infrared);
  ShowLoaded();
}

void CVersionPage::OnRefresh() {
  CCfgManager* m = Context().manager;
  // Without a manager the short circuit gives false, which ends in an empty list and the failure
  // message. It also means m is not null wherever loaded is true.
  const bool loaded = m && m->RefreshParam(kPageVersionRecord, record_, -1, true) != 0;
  bool infrared = false;
  if (loaded && record_[offsetof(VersionPageRecord, deviceType)] == kInfraredType) {
    infrared = m->RefreshParam(kPageInfrared, InfraredBytes(), 0, true) != 0 && infrared_[0] != 0;
  }
  Fill(loaded, infrared);
  if (!loaded) ShowOperationFailed();
}

void CVersionPage::Fill(bool loaded, bool infrared) {
  auto* list = Item<ui::ReportListView>(kList);
  if (!list) return;
  // Rows and columns go before the loaded test, so a failed read leaves an empty list instead of
  // old values.
  list->DeleteAllItems();
  while (list->GetColumnCount() > 0) list->DeleteColumn(0);
  if (!loaded) return;
  const PageContext& c = Context();
  static constexpr ui::ReportListView::Column kColumns[] = {
      {"", 20, ui::ReportListView::kFormatLeft},
      {"Subject", 120, ui::ReportListView::kFormatLeft},
      {"Information", 250, ui::ReportListView::kFormatLeft},
  };
  list->SetColumns(kColumns, [&c](const std::string& text) { return c.T(text); });
  VersionPageRecord record{};
  // The copy gives a properly aligned record out of a byte buffer; kVersionPageBuffer must
  // therefore be at least sizeof record.
  std::memcpy(&record, record_.data(), sizeof record);
  const bool nve = c.manager && c.manager->IsNveDevice();
  // A null pointer tells Rows that there is no infrared data to use.
  const auto rows = version::Rows(record, infrared ? infrared_.data() : nullptr, nve);
  for (const version::Row& row : rows) {
    const int at = list->InsertItem(list->GetItemCount(), "");
    list->SetItemText(at, 1, c.T(row.subject));
    // Subjects go through translation in each row, the information only where the row asks for it.
    list->SetItemText(at, 2, row.translate ? c.T(row.information) : row.information);
  }
}

void CVersionPage::OnCommand(int id, int code) {
  if (id == kRefresh && code == kClicked) OnRefresh();
}

}  // namespace tavix::paramdesk
