#pragma once
// The serial port dialog "Set Com" (dialog 257): each serial port's function and line
// (data bits, stop bits, parity, baud rate) in configuration 6, which it reads on every
// showing and saves itself; a save that worked closes it with OK.
#include "controls/extrapages/model/ComDlgModel.h"
#include "controls/extrapages/pages/CInterModalDlg.h"

namespace tavix::extrapages {

class CInterComDlg final : public CInterModalDlg {
 public:
  static constexpr int kDialogId = 257;
  enum Id : int {
    kPort = 1559, kFunction = 1548, kDataBits = 1549, kStopBits = 1550, kBaud = 1551, kParity = 1552,
    kSave = 390, kRefresh = 323,
    kPortLabel = 2001, kFunctionLabel, kDataLabel, kStopLabel, kBaudLabel, kParityLabel,
  };

  CInterComDlg(CExtrapagesCtrl* control, QWidget* parent);

  const comdlg::Record& Record() const { return record_; }
  int ShownPort() const { return shownPort_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void OnPortChange();
  void StorePort(int port);
  void OnSave();

  comdlg::Record record_{};
  int shownPort_ = -1;
  comdlg::PortChoice shown_;
};

}  // namespace tavix::extrapages
