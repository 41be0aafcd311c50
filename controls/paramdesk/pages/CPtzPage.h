#pragma once
// The PTZ page (dialog 215): per video channel, the RS-485 line that drives a PTZ camera
// (protocol, address, line settings, matrix id) and, where the device drives the PTZ of
// remote channels, whether a channel's PTZ is local or remote.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/SerialRecords.h"
#include "controls/paramdesk/pages/CPtzLines.h"
#include "controls/paramdesk/pages/SerialLineParts.h"

namespace tavix::paramdesk {

class CPtzPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 215;
  enum Id : int {
    kDataBits = 1554, kStopBits = 1555, kBaud = 1556, kParity = 1557,
    kSave = 270, kRefresh = 678, kDefault = 269,
    kChannelLabel = 2100, kDataLabel = 2110, kStopLabel = 2111, kBaudLabel = 2112, kParityLabel = 2113,
  };
  static constexpr int kPtzCommand = 39;
  static constexpr int kRemoteCommand = 40;
  static constexpr lineparts::LineIds kLineIds{kDataBits, kStopBits, kBaud, kParity,
                                               kDataLabel, kStopLabel, kBaudLabel, kParityLabel};

  CPtzPage(QWidget* parent, PageContext context);

  void OnChannelChange();
  void OnSave();
  void OnRefresh();
  void OnCopy();

  const serial::PtzPageRecord& Record() const { return lines_.Record(); }
  const std::array<uint32_t, 32>& Marks() const { return lines_.Marks(); }
  int ShownChannel() const { return lines_.Shown(); }
  int LocalChannels() const { return localChannels_; }
  bool RemotePtz() const { return lines_.RemotePtz(); }
  bool Loaded() const { return loaded_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void ReadFacts();
  bool HasRemoteRecord() const { return deviceType_ == 28 || deviceType_ == 31; }
  void FillLists(bool enable);
  void ShowFirstChannel();
  int32_t RemoteCount() const;
  void TakeRemoteFlag(int32_t remoteRead);

  CPtzLines lines_;
  std::vector<uint8_t> remote_ = std::vector<uint8_t>(serial::kRemoteRecordSize, 0);
  int localChannels_ = 0;
  bool perChannel_ = false;
  bool factsRead_ = false;
  bool loaded_ = false;
  int deviceType_ = 255;
  int rawChannels_ = 0;
};

}  // namespace tavix::paramdesk
