/*
 * Builds the common frame of the job pages from a Shape and a set of headings, and supplies the
 * row lookups they share. The constructor creates the controls, records the base size for resizing
 * and connects the timer, but leaves it stopped for the derived page to start. Timer ticks and
 * Stop clicks then reach the derived class through virtual calls. Rows are identified by the job
 * id in their item data.
 */
#include "View/records/CJobListDlg.h"

#include <QResizeEvent>

#include "platform/MessageBox.h"
#include "ui/ResizeLayout.h"
#include "ui/WindowUtils.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

// Ids and texts come from the shape while positions are the same for each page. CheckBoxes on the
// list is what CheckedIds relies on.
ui::DialogTemplate JobListTemplate(const CJobListDlg::Shape& shape) {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = shape.caption;
  t.cx = 192;
  t.cy = 290;
  t.controls = {
      {shape.groupId, CtrlKind::GroupBox, shape.groupText, 3, 2, 186, 266, 0},
      {shape.listId, CtrlKind::ReportList, "", 8, 13, 176, 250, CtrlStyle::CheckBoxes},
      {shape.stopId, CtrlKind::PushButton, "Stop", 139, 272, 50, 14, 0},
  };
  return t;
}

}  // namespace

CJobListDlg::CJobListDlg(const Shape& shape, std::initializer_list<Heading> headings, QWidget* parent)
    : ui::CTemplateDialog(JobListTemplate(shape), parent), stopId_(shape.stopId) {
  setObjectName(QString::fromUtf8(shape.objectName));
  setProperty("tavixTemplateId", shape.templateId);
  // Qt::Widget makes the dialog an embedded child of its parent instead of a window of its own.
  setWindowFlags(Qt::Widget);
  list_ = Item<ui::ReportListView>(shape.listId);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  int column = 0;
  // Columns are numbered in heading order, so a page's column indices must follow the same order.
  for (const Heading& h : headings) list_->InsertColumn(column++, Tr(h.text), ui::ReportListView::kFormatCenter, h.width);
  // The size the template gave is the reference for resizeEvent, so it is taken before the page is
  // resized.
  layout_.baseWidth = width();
  layout_.baseHeight = height();
  AddResizeItemById(this, shape.groupId, 1, 1, 1, 1, 0, 0, layout_.items);
  AddResizeItemById(this, shape.listId, 1, 1, 1, 1, 0, 0, layout_.items);
  AddResizeItemById(this, shape.stopId, 0, 1, 1, 1, 0, 0, layout_.items);
  timer_.setInterval(kTimerMs);
  // OnTimer is virtual and pure here, which is why the timer must not run before the derived
  // object exists.
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

CJobListDlg::~CJobListDlg() = default;

// Linear search that returns the first match. Ids are expected to be unique within the list.
int CJobListDlg::FindRow(int32_t id) const {
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    if (list_->GetItemData(row) == id) return row;
  }
  return -1;
}

std::vector<int32_t> CJobListDlg::CheckedIds() const {
  std::vector<int32_t> checked;
  for (int row = 0; row < list_->GetItemCount(); ++row) {
    if (list_->GetCheck(row)) checked.push_back(static_cast<int32_t>(list_->GetItemData(row)));
  }
  return checked;
}

void CJobListDlg::ShowNothingChecked() {
  ShowMessageBox(this, Tr("Please select item to cancel!"), platform::MB_OK | platform::MB_ICONINFORMATION,
                 Tr("Tavix"));
}

void CJobListDlg::OnCommand(int id, int code) {
  if (code == kClicked && id == stopId_) OnStop();
}

void CJobListDlg::resizeEvent(QResizeEvent* event) {
  ui::CTemplateDialog::resizeEvent(event);
  // Positions are worked out from the base size each time, so rounding does not build up over many
  // resizes.
  ApplyResizeLayout(this, layout_.baseWidth, layout_.baseHeight, width(), height(), layout_.items);
}

}  // namespace tavix
