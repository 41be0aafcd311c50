#pragma once
// The alarm input page of devices of types 28 and 31 (dialog 338, "ALARM."): the local
// and network inputs' records (page commands 70 and 71, 32 entries of 2,136 bytes each)
// read whole and sent back raw.
#include "controls/paramdesk/pages/CEntryEventPage.h"

namespace tavix::paramdesk {

class CAlarmInputPage final : public CEntryEventPage {
 public:
  static constexpr int kDialogId = 338;
  static constexpr int kFirstAlarmOut = 7895, kFirstRecord = 7927, kFirstTour = 2117, kFirstCapture = 8128,
                       kFirstMatrix = 8160;
  static constexpr size_t kEntryBytes = 2136;

  CAlarmInputPage(QWidget* parent, PageContext context);
};

}  // namespace tavix::paramdesk
