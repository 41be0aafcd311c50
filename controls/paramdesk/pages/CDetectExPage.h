#pragma once
// The detection page of devices of types 28 and 31 (dialog 335, "DETECT"): motion
// detection (page command 72, 32 entries of 3,164 bytes with the channel's schedule and
// region), video loss and blind detection (73 and 74, 32 entries of 2,136 bytes), read whole
// and sent back raw.
#include "controls/paramdesk/pages/CEntryEventPage.h"

namespace tavix::paramdesk {

class CDetectExPage final : public CEntryEventPage {
 public:
  static constexpr int kDialogId = 335;
  static constexpr int kFirstAlarmOut = 765, kFirstRecord = 3899, kFirstTour = 2033, kFirstCapture = 8128,
                       kFirstMatrix = 8176;
  static constexpr size_t kMotionEntryBytes = 3164, kDetectEntryBytes = 2136;

  CDetectExPage(QWidget* parent, PageContext context);
};

}  // namespace tavix::paramdesk
