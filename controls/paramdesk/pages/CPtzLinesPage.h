#pragma once
// The base of the PTZ page and the merged serial page: the RS-485 lines of the video
// channels, the remote-PTZ record of the devices that keep one, the device facts both
// read, and the commands of the line controls and the Save, Refresh and Copy buttons.
#include <array>
#include <cstdint>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/SerialRecords.h"
#include "controls/paramdesk/pages/CPtzLines.h"
#include "controls/paramdesk/pages/SerialLineParts.h"

namespace tavix::paramdesk {

class CParamTaskDlg;

class CPtzLinesPage : public CParamPage {
 public:
  enum ButtonId : int { kSave = 270, kRefresh = 678 };
  static constexpr int kPtzCommand = CPtzLines::kPtzCommand;
  static constexpr int kRemoteCommand = 40;

  virtual void OnSave() = 0;
  virtual void OnRefresh() = 0;
  virtual void OnCopy() = 0;

  const std::array<uint32_t, 32>& Marks() const { return lines_.Marks(); }

 protected:
  // The channel, address, camera and matrix controls are named as in lineparts; ids
  // names the page's four line rows.
  CPtzLinesPage(const ui::DialogTemplate& dialogTemplate, int dialogId, QWidget* parent, PageContext context,
                const lineparts::LineIds& ids);

  void OnCommand(int id, int code) override;
  // Once: the device type, its raw channel count and whether it keeps a record a channel.
  void ReadFacts();
  bool HasRemoteRecord() const { return deviceType_ == 28 || deviceType_ == 31; }
  // The remote-PTZ record into the batch, on the devices that keep one.
  void AddRemoteTask(CParamTaskDlg& batch, int kind, int32_t* result);
  // The lines' save with their channel marks.
  void AddLinesSave(CParamTaskDlg& batch, int32_t* saved);
  void TakeRemoteFlag(int32_t remoteRead);
  // "Local" and "Remote" into the PTZ type list when the device drives remote PTZ.
  void FillPtzTypes();

  CPtzLines lines_;
  std::vector<uint8_t> remote_ = std::vector<uint8_t>(serial::kRemoteRecordSize, 0);
  bool perChannel_ = false;
  int deviceType_ = 255;
  int rawChannels_ = 0;

 private:
  bool factsRead_ = false;
};

}  // namespace tavix::paramdesk
