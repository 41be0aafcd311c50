#pragma once
// The advanced network page (dialog 345): the remote-host entries of the network page
// record (PPPoE dial-up, a DDNS server on older devices, multicast), on a copy of its own.
// A failed save after PPPoE was switched off while its link had an address tells the host
// that the link is gone (HostNotice).
#include <span>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/NetAdvancedModel.h"

namespace tavix::paramdesk {

class CNetAdvancedPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 345;
  enum Id : int {
    kHostList = 1299, kEnable = 1138, kAddress = 753, kPort = 1556, kUser = 1557, kPassword = 1558,
    kExtraLabel = 1587, kExtra = 1559, kAdapter = 1401, kWlan = 1402, kFtpSet = 442, kDefault = 269,
    kSave = 270, kRefresh = 678,
    kHostListLabel = 2001, kAddressLabel = 2002, kPortLabel = 2003, kPortHint = 2004, kUserLabel = 2005,
    kPasswordLabel = 2006,
  };
  static constexpr int32_t kNetworkCommand = 26;

  CNetAdvancedPage(QWidget* parent, PageContext context);

  void OnKindChange();
  void OnSave();
  void OnRefresh();

  const netadv::net::NetPageRecord& Record() const { return record_; }
  int ShownKind() const { return shown_; }
  bool Loaded() const { return loaded_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void FillList(bool enable);
  void ApplyLayout(int kind);
  void ShowKind(int kind);
  bool StoreKind(int kind);
  int SelectedKind() const;
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }

  netadv::net::NetPageRecord record_{};
  int shown_ = -1;
  bool loaded_ = false;
  bool pppoeRadios_ = false;
  bool settingsRead_ = false;
};

}  // namespace tavix::paramdesk
