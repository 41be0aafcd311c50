#pragma once
// The PTZ page (dialog 215): per video channel, the RS-485 line that drives a PTZ camera
// (protocol, address, line settings, matrix id) and, where the device drives the PTZ of
// remote channels, whether a channel's PTZ is local or remote.
#include <cstdint>

#include "controls/paramdesk/pages/CPtzLinesPage.h"

namespace tavix::paramdesk {

class CPtzPage final : public CPtzLinesPage {
 public:
  static constexpr int kDialogId = 215;
  enum Id : int {
    kDataBits = 1554, kStopBits = 1555, kBaud = 1556, kParity = 1557,
    kDefault = 269,
    kChannelLabel = 2100, kDataLabel = 2110, kStopLabel = 2111, kBaudLabel = 2112, kParityLabel = 2113,
  };
  static constexpr lineparts::LineIds kLineIds{kDataBits, kStopBits, kBaud, kParity,
                                               kDataLabel, kStopLabel, kBaudLabel, kParityLabel};

  CPtzPage(QWidget* parent, PageContext context);

  void OnChannelChange();
  void OnSave() override;
  void OnRefresh() override;
  void OnCopy() override;

  const serial::PtzPageRecord& Record() const { return lines_.Record(); }
  int ShownChannel() const { return lines_.Shown(); }
  int LocalChannels() const { return localChannels_; }
  bool RemotePtz() const { return lines_.RemotePtz(); }
  bool Loaded() const { return loaded_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void FillLists(bool enable);
  void ShowFirstChannel();
  int32_t RemoteCount() const;

  int localChannels_ = 0;
  bool loaded_ = false;
};

}  // namespace tavix::paramdesk
