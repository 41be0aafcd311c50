/*
 * Lays out a dialog of captioned texts over a six-column list and fills it once, in the
 * constructor, from a single S.M.A.R.T. record. The record first goes through disk::Smart, and the
 * view that comes back supplies the texts, so no device bytes are interpreted here. The code adds
 * no handlers: a dialog shows the record it was built with until it is closed.
 */
#include "controls/paramdesk/pages/CSmartInfoDlg.h"

#include "controls/paramdesk/model/HddPageModel.h"
#include "ui/kit/ReportListView.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate SmartTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using D = CSmartInfoDlg;
  ui::DialogTemplate t;
  t.caption = c.T("HD information");
  t.cx = 330;
  t.cy = 220;
  // The value texts start empty under the ids of CSmartInfoDlg, by which the constructor finds
  // them; 2001 to 2005 are captions that nothing here looks up again.
  t.controls = {
      {2001, K::Static, c.T("HD_port"), 7, 8, 50, 10},       {D::kPort, K::Static, "", 60, 8, 100, 10},
      {2002, K::Static, c.T("HD_type"), 7, 22, 50, 10},      {D::kModel, K::Static, "", 60, 22, 260, 10},
      {2003, K::Static, c.T("serialnum"), 7, 36, 50, 10},    {D::kSerial, K::Static, "", 60, 36, 260, 10},
      {2004, K::Static, c.T("healthy"), 7, 50, 50, 10},      {D::kHealth, K::Static, "", 60, 50, 100, 10},
      {2005, K::Static, c.T("description"), 7, 66, 100, 10},
      {D::kList, K::ReportList, "", 7, 78, 316, 135},
  };
  return t;
}

}  // namespace

CSmartInfoDlg::CSmartInfoDlg(QWidget* parent, const PageContext& context, const SmartInfoRecord& record)
    : ui::CTemplateDialog(SmartTemplate(context), parent) {
  const disk::SmartView view = disk::Smart(record);
  SetItemText(kPort, view.port);
  SetItemText(kModel, view.model);
  SetItemText(kSerial, view.serial);
  SetItemText(kHealth, context.T(view.good ? disk::kGood : disk::kPoor));
  auto* list = Item<ui::ReportListView>(kList);
  // The four texts are already set at this point, so they show even without a list.
  if (!list) return;
  static constexpr ui::ReportListView::Column kColumns[] = {
      {"property ID", 50, ui::ReportListView::kFormatLeft},    {"property description", 170, ui::ReportListView::kFormatLeft},
      {"liminal value", 60, ui::ReportListView::kFormatLeft},  {"property value", 60, ui::ReportListView::kFormatLeft},
      {"worst value", 60, ui::ReportListView::kFormatLeft},    {"health status", 60, ui::ReportListView::kFormatLeft},
  };
  // The titles above are text keys; the callback puts each through the context's translation.
  list->SetColumns(kColumns, [&context](const std::string& text) { return context.T(text); });
  for (const disk::SmartRow& row : view.rows) {
    // Column 0 comes with the insertion; the index it returns addresses the row's other cells.
    const int at = list->InsertItem(list->GetItemCount(), row.id);
    list->SetItemText(at, 1, row.description);
    list->SetItemText(at, 2, row.threshold);
    list->SetItemText(at, 3, row.current);
    list->SetItemText(at, 4, row.worst);
    list->SetItemText(at, 5, row.status);  // the device's two status words, as they are
  }
  // Comes last, when the titles and all rows are in the list.
  list->WidenColumnsToTexts(0);
}

}  // namespace tavix::paramdesk
