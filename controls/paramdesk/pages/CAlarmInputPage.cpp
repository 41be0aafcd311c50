#include "controls/paramdesk/pages/CAlarmInputPage.h"

namespace tavix::paramdesk {

namespace {

using P = CAlarmInputPage;

// Entry: sensor type at 0, enable at 1, schedule at 4, linkage area at 1180.
CEntryEventPage::Kind InputKind() {
  CEntryEventPage::Kind k;
  k.dialogId = P::kDialogId;
  k.caption = "ALARM.";
  k.buffers = {{70, alarm::kLocalIn, P::kEntryBytes, 1, 0, 1, 4, 1180},
               {71, alarm::kNetIn, P::kEntryBytes, 1, 0, 1, 4, 1180}};
  k.boxes = {P::kFirstAlarmOut, 0, P::kFirstRecord, P::kFirstTour, P::kFirstCapture, P::kFirstMatrix};
  k.detection = false;
  return k;
}

}  // namespace

CAlarmInputPage::CAlarmInputPage(QWidget* parent, PageContext context)
    : CEntryEventPage(parent, std::move(context), InputKind()) {}

}  // namespace tavix::paramdesk
