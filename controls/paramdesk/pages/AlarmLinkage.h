#pragma once
// The alarm event, alarm input, detection and abnormity pages' linkage over the shared
// linkage editor: one EventLinkage shown in the action checks, the per-output and
// per-channel boxes and the matrix row, and stored back changing only what the rows shown
// let the operator change. Each page names its own box ids; the master and action checks
// have the same ids on all.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/configkit/LinkageEditor.h"
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/AlarmPageModel.h"
#include "controls/paramdesk/model/AlarmRecords.h"
#include "ui/kit/DialogTemplate.h"

namespace tavix::ui {
class CDialogControls;
}

namespace tavix::paramdesk {

class CLinkageControls {
 public:
  using enum configkit::linkage::Id;
  // The rows only these pages have.
  enum Id : int {
    kWirelessOutMaster = 473, kWirelessOutLabel = 419, kMatrixMaster = 471, kUploadCenter = 468,
    kAlarmUpload = 470, kSms = 4700, kBuzzer = 1056, kSnapTimes = 4351,
  };
  // The alarm and record latch row at y: labels, edits, units and the range texts (the
  // alarm range is filled from the host's bounds; recordRange as given).
  static std::vector<ui::ControlSpec> LatchRow(const PageContext& context, int y, const std::string& recordRange);
  // The first box of each row (0: the page has no such row).
  struct Boxes {
    int alarmOut = 0, wirelessOut = 0, record = 0, tour = 0, capture = 0, matrix = 0;
  };
  // How many boxes of each row hold entries.
  struct Counts {
    int alarmOuts = 0, wirelessOuts = 0, channels = 0, snapChannels = 0, matrixOutputs = 0;
  };

  CLinkageControls(ui::CDialogControls& page, Boxes boxes);

  // The numbered boxes in a smaller font, so that two digits stay legible where the page
  // is fitted into a narrow area.
  void SetBoxFont();

  // Checks, boxes and their enables from the linkage (older devices: the record and
  // output masters show what is supported and cannot be changed).
  void Show(const EventLinkage& linkage, const alarm::Rows& rows, bool isNew, const Counts& counts);
  // The entries, bits and fields of the rows shown and enabled back into the linkage.
  void Store(EventLinkage& linkage, const alarm::Rows& rows, bool isNew, const Counts& counts) const;

 private:
  ui::CDialogControls& page_;
  Boxes boxes_;
  configkit::CLinkageEditor editor_;
};

}  // namespace tavix::paramdesk
