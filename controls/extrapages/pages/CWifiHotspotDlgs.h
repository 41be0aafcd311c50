#pragma once
// The two dialogs of the Wi-Fi hotspot page, each on a copy of one entry that the page
// takes back after OK. CWifiStaticConfigDlg (dialog 276) edits a whole saved
// configuration; CWifiConnectDlg (dialog 5173) shows a found hotspot and edits only what
// connecting to it needs (priority, password, addresses).
#include <cstring>
#include <string>

#include "controls/extrapages/model/HotspotModel.h"
#include "controls/extrapages/pages/CInterModalDlg.h"

namespace tavix::extrapages {

// The text of a fixed field, up to its first NUL.
inline std::string HotspotText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

class CWifiEntryDlg : public CInterModalDlg {
 public:
  enum Id : int {
    kSsid = 1843, kState = 1835, kPriority = 456, kPassword = 457, kAddress = 458, kMask = 1008, kGateway = 1009,
    kSsidLabel = 2001, kStateLabel, kPriorityLabel, kCheckLabel, kEncryptLabel, kPasswordLabel, kAddressLabel,
    kMaskLabel, kGatewayLabel, kSignalLabel,
  };
  static constexpr int kMinPassword = 5;
  static constexpr int kTextBytes = 127;

  const hotspot::Entry& Entry() const { return entry_; }

 protected:
  CWifiEntryDlg(const ui::DialogTemplate& t, int dialogId, const hotspot::Entry& entry, CExtrapagesCtrl* control,
                QWidget* parent);
  void OnCommand(int id, int code) override;
  virtual void OnOk() = 0;
  std::string Tr(const std::string& text) const;
  void Warn(const std::string& text);
  void ShowCommon();
  // The password rule and the texts every form writes back; false when refused.
  bool ReadCommon(hotspot::Entry& edited);

  hotspot::Entry entry_{};
};

class CWifiStaticConfigDlg final : public CWifiEntryDlg {
 public:
  static constexpr int kDialogId = 276;
  enum Id : int { kCheckType = 309, kEncryption = 310 };
  CWifiStaticConfigDlg(const hotspot::Entry& entry, CExtrapagesCtrl* control, QWidget* parent);

 protected:
  void Load() override;
  void OnOk() override;
};

class CWifiConnectDlg final : public CWifiEntryDlg {
 public:
  static constexpr int kDialogId = 5173;
  enum Id : int { kSsidText = 1834, kSignal = 1836, kEncryptText = 1837, kCheckText = 1838 };
  CWifiConnectDlg(const hotspot::Entry& entry, CExtrapagesCtrl* control, QWidget* parent);

 protected:
  void Load() override;
  void OnOk() override;
};

}  // namespace tavix::extrapages
