/*
 * Describes the page's two input buffers and six checkbox-row bases and hands them to the
 * CEntryEventPage constructor; no behaviour is added to the base page here.
 */
#include "controls/paramdesk/pages/CAlarmInputPage.h"

namespace tavix::paramdesk {

namespace {

// Entry: sensor type at 0, enable at 1, schedule at 4, linkage area at 1180.
CEntryEventPage::Kind InputKind() {
  CEntryEventPage::Kind k;
  k.dialogId = CAlarmInputPage::kDialogId;
  k.caption = "ALARM.";
  k.buffers = {{70, alarm::kLocalIn, CAlarmInputPage::kEntryBytes, 1, 0, 1, 4, 1180},
               {71, alarm::kNetIn, CAlarmInputPage::kEntryBytes, 1, 0, 1, 4, 1180}};
  // The second slot is the wireless row's first box, 0 because this page defines no wireless
  // boxes.
  k.boxes = {CAlarmInputPage::kFirstAlarmOut, 0,
             CAlarmInputPage::kFirstRecord,   CAlarmInputPage::kFirstTour,
             CAlarmInputPage::kFirstCapture,  CAlarmInputPage::kFirstMatrix};
  k.detection = false;
  return k;
}

}  // namespace

CAlarmInputPage::CAlarmInputPage(QWidget* parent, PageContext context)
    : CEntryEventPage(parent, std::move(context), InputKind()) {}

}  // namespace tavix::paramdesk
