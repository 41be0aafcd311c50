#include "controls/paramdesk/pages/CDetectExPage.h"

namespace tavix::paramdesk {

namespace {

// Motion: enable at 0, 16-bit sensitivity at 2, grid at 4 and 6, region at 8, schedule at
// 1032, linkage area at 2208. Loss and blind: enable at 0, sensitivity byte at 1 (blind
// only), schedule at 4, linkage area at 1180.
CEntryEventPage::Kind DetectKind() {
  CEntryEventPage::Kind k;
  k.dialogId = CDetectExPage::kDialogId;
  k.caption = "DETECT";
  k.buffers = {{72, alarm::kMotion, CDetectExPage::kMotionEntryBytes, 0, 2, 2, 1032, 2208},
               {73, alarm::kLoss, CDetectExPage::kDetectEntryBytes, 0, 1, 0, 4, 1180},
               {74, alarm::kBlind, CDetectExPage::kDetectEntryBytes, 0, 1, 1, 4, 1180}};
  k.boxes = {CDetectExPage::kFirstAlarmOut, 0,
             CDetectExPage::kFirstRecord,   CDetectExPage::kFirstTour,
             CDetectExPage::kFirstCapture,  CDetectExPage::kFirstMatrix};
  k.detection = true;
  return k;
}

}  // namespace

CDetectExPage::CDetectExPage(QWidget* parent, PageContext context)
    : CEntryEventPage(parent, std::move(context), DetectKind()) {}

}  // namespace tavix::paramdesk
