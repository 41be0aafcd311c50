#pragma once
// The merged serial page (dialog 341): the RS-232 ports and, per video channel, the RS-485
// line that drives a PTZ camera or a matrix, behind one RS232/RS485 selector. The ports
// and the lines are read and saved apart: a part that was not read is neither shown nor
// saved.
#include <cstdint>
#include <span>

#include "controls/paramdesk/pages/CPtzLinesPage.h"

namespace tavix::paramdesk {

class CCommSettingPage final : public CPtzLinesPage {
 public:
  static constexpr int kDialogId = 341;
  enum Id : int {
    kMode = 418, kPort = 1559, kFunction = 1548,
    kDataBits = 1013, kStopBits = 1014, kBaud = 1015, kParity = 1016,
    kModeLabel = 2000, kPortLabel = 2001, kFunctionLabel = 2002, kChannelLabel = 2100,
    kDataLabel = 2110, kStopLabel = 2111, kBaudLabel = 2112, kParityLabel = 2113,
  };
  enum Mode : int { kRs232 = 0, kRs485 = 1 };
  static constexpr int kCommCommand = 38;
  static constexpr lineparts::LineIds kLineIds{kDataBits, kStopBits, kBaud, kParity,
                                               kDataLabel, kStopLabel, kBaudLabel, kParityLabel};

  CCommSettingPage(QWidget* parent, PageContext context);

  void OnModeChange();
  void ShowPort();
  void ShowChannel();
  void OnSave() override;
  void OnRefresh() override;
  void OnCopy() override;

  const serial::CommPageRecord& Comm() const { return comm_; }
  const serial::PtzPageRecord& Ptz() const { return lines_.Record(); }
  bool PortsRead() const { return commValid_; }
  bool LinesRead() const { return ptzValid_; }
  int ShownMode() const { return shownMode_; }
  // The port or channel shown, by the mode shown (-1: none).
  int Shown() const { return shownMode_ == kRs485 ? lines_.Shown() : shownPort_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void FillLists(bool enable);
  void ShowFirst();
  void StoreShown();
  void StorePort(int port);
  void PlaceLineRows(int mode);
  uint8_t DeviceType() const { return commValid_ ? comm_.deviceType : lines_.Record().deviceType; }
  std::span<uint8_t> CommBytes() { return {reinterpret_cast<uint8_t*>(&comm_), sizeof comm_}; }

  serial::CommPageRecord comm_{};
  int shownPort_ = -1;
  int shownMode_ = -1;
  bool commValid_ = false;
  bool ptzValid_ = false;
};

}  // namespace tavix::paramdesk
