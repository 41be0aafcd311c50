#pragma once
// The SIP account page (type 524, dialog 269, "SIP SETTING"): the device's SIP account
// (configuration 70) and whether it is registered (state 212). Showing the page reads
// nothing: "Refresh" and a save that worked read both records. A save starts from the
// record as read, so the bytes the page does not show go back unchanged; Save waits for
// a read that worked.
#include "controls/extrapages/CInterPageDlg.h"
#include "sdk/devproto/DeviceFunctionRecords.h"

namespace tavix::extrapages {

class CSipPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 269;
  static constexpr int32_t kCommand = devproto::devfunc::kSipConfig;
  static constexpr int32_t kStateCommand = 212;
  enum Id : int {
    kAccount = 1557, kServer = 1009, kProxy = 1010, kUserId = 1011, kAuthId = 1012, kPassword = 1013,
    kStun = 1014, kExpiration = 1015, kSipPort = 1016, kRtpPort = 1017, kRegistered = 437, kYes = 435, kNo = 436,
    kSave = 430, kRefresh = 431,
    kAccountLabel = 2001, kServerLabel, kProxyLabel, kUserIdLabel, kAuthIdLabel, kPasswordLabel, kStunLabel,
    kExpirationLabel, kSipPortLabel, kRtpPortLabel, kRegisteredLabel, kUnregisterLabel, kFrame,
  };
  static constexpr int kMinPort = 1024;
  static constexpr int kMaxPort = 30000;

  CSipPage(CExtrapagesCtrl* control, QWidget* parent);

  const devproto::devfunc::SipRecord& Record() const { return record_; }
  bool HasRead() const { return read_; }
  // Reads both records and shows them ("Refresh").
  void Refresh();

 protected:
  // Showing reads nothing; the wait after a save reads again.
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void OnSave();

  devproto::devfunc::SipRecord record_{};
  bool read_ = false;
  bool reloadAfterSave_ = false;
};

}  // namespace tavix::extrapages
