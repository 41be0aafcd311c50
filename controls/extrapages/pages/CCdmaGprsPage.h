#pragma once
// The CDMA/GPRS page (type 509, dialog 2410, "CDMA/GPRS"): the mobile dial-up link (network
// type, APN, dial number, account, keep-alive period, dial periods of the week) from
// configuration 36, its state (SIM, login, address, mask, gateway), and a signal bar for
// each offered network type from host row 110. The network record (2) greys "Enable"
// when its byte 796 is set; Save needs that record read.
#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/DialModel.h"

namespace tavix::extrapages {

class CCdmaGprsPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 2410;
  enum Id : int {
    kEnable = 242, kType = 325, kApn = 1559, kDialNumber = 1560, kUser = 1557, kPassword = 1558,
    kLoginState = 1561, kAddress = 1947, kMask = 300, kGateway = 1564, kKeepAlive = 330, kSetPeriod = 442,
    kActivation = 1052, kSimState = 1562, kRefresh = 235, kSave = 237,
    kFirstName = 390, kFirstSignal = 344, kFirstValue = 906, kFirstPercent = 339,
    kSignalGroup = 338, kMarker = 358, kTypeText = 332,
    kStateGroup = 2001, kTypeLabel, kApnLabel, kDialLabel, kUserLabel, kPasswordLabel, kLoginLabel,
    kAddressLabel, kMaskLabel, kGatewayLabel, kKeepLabel, kSecLabel, kSimLabel, kPeriodLabel,
  };

  CCdmaGprsPage(CExtrapagesCtrl* control, QWidget* parent);

  const dial::Record& Record() const { return record_; }
  const dial::Signals& Signals() const { return signals_; }
  // The rows drawn now, in order.
  const std::vector<dial::SignalRow>& Rows() const { return rows_; }
  // The bar of row r as the page draws it, in page pixels.
  dial::Bar BarOfRow(int r) const;

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowRecord();
  void ShowSignals();
  void OnSave();
  void OnSetPeriod();
  std::string Tr(const std::string& text) const;

  dial::Record record_{};
  dial::Signals signals_{};
  std::vector<dial::SignalRow> rows_;
  bool networkRead_ = false;
  bool dialRead_ = false;  // the dial-up record of the last load was read whole
};

}  // namespace tavix::extrapages
