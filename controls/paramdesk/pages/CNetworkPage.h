#pragma once
// The network page (dialog 212): the device name, the service ports and each network
// interface's address, mask, gateway, DHCP, link mode and preference; host switches add a
// transfer strategy, high-speed downloading, a download rate limit or DNS servers. A save
// that moves the device's address or switches DHCP on tells the host (HostNotice).
#include <initializer_list>
#include <span>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/NetworkPageModel.h"
#include "ui/kit/FieldBindings.h"

class QMouseEvent;

namespace tavix::paramdesk {

class CNetworkPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 212;
  enum Id : int {
    kInterface = 1586, kDhcp = 472, kPreference = 467, kAddress = 750, kMask = 751, kGateway = 752, kMac = 1553,
    kLinkMode = 1300, kEthernet = 466, kName = 1014, kMaxTcp = 1545, kTcpPort = 1544, kUdpPort = 1543,
    kHttpPort = 1546, kHttpsPort = 1547, kSslPort = 1548, kDnsLabel = 971, kDns = 972, kDns2Label = 973,
    kDns2 = 974, kStrategy = 464, kStrategyMode = 418, kHighSpeed = 465, kRateLabel = 893, kRate = 427,
    kSave = 270, kRefresh = 678, kDefault = 269,
    // Remote-host controls of the advanced page the template carries, never used here.
    kHostList = 1299, kHostEnable = 1138, kHostAddress = 753, kHostPort = 1556, kHostUser = 1557,
    kHostPassword = 1558, kHostExtra = 1559, kHostExtraLabel = 1587, kAdapter = 1401, kWlan = 1402, kFtpSet = 442,
    kBitList = 428, kBitSize = 435,
    kInterfaceLabel = 2001, kAddressLabel = 2002, kMaskLabel = 2003, kGatewayLabel = 2004, kMacLabel = 2005,
    kLinkLabel = 2006, kNameLabel = 2007, kMaxTcpLabel = 2008, kTcpLabel = 2009, kUdpLabel = 2010,
    kHttpLabel = 2011, kHttpsLabel = 2012, kSslLabel = 2013, kHostListLabel = 2014, kBitLabel = 2015,
    kKbpsLabel = 2016,
  };

  CNetworkPage(QWidget* parent, PageContext context);
  ~CNetworkPage() override;

  void OnInterfaceChange();
  void OnSave();
  void OnRefresh();
  // The lose-focus rule of the TCP and UDP ports (200..65535).
  void ClampServicePorts();

  const netpage::net::NetPageRecord& Record() const { return record_; }
  int ShownInterface() const { return shown_; }
  bool Loaded() const { return loaded_; }
  bool RateMode() const { return rateMode_; }
  bool OemVendor() const { return oem_; }
  bool StrategySupported() const { return strategySupported_; }

 protected:
  void Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void OnCommand(int id, int code) override;
  void ReadSettings();
  void RunReads(int kind);
  void FillPage(bool enable);
  void ShowInterface(int index);
  bool StoreInterface(int index);
  // Shows the kit's address prompt for the first partly typed address box of ids: true then.
  bool RefusePartialAddress(std::initializer_list<int> ids);
  bool Collect();
  ui::FieldBindings<netpage::net::NetPageRecord> NetworkFields();
  void LimitName();
  void Warn(netpage::Result result);
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }
  template <class R>
  static std::span<uint8_t> BytesOf(R& r) {
    return {reinterpret_cast<uint8_t*>(&r), sizeof r};
  }

  netpage::net::NetPageRecord record_{};
  netpage::net::LongNameRecord longName_{};
  netpage::net::TransferStrategyRecord strategy_{};
  netpage::net::HighSpeedRecord highSpeed_{};
  netpage::net::DnsRecord dns_{};
  netpage::net::DownloadRateRecord rate_{};
  int shown_ = -1;
  bool loaded_ = false;
  bool longNameRead_ = false;
  bool strategySupported_ = false;
  bool highSpeedSupported_ = false;
  bool dnsRead_ = false;
  bool rateRead_ = false;
  uint8_t loadedFlags_ = 0;
  uint8_t loadedPppoe_ = 0;
  // Host switches, read once.
  bool settingsRead_ = false;
  bool rateMode_ = false;
  bool dhcpSwitch_ = true;
  bool dhcpWithPppoe_ = true;
  bool special_ = false;
  bool oem_ = false;
  int maxTcp_ = 10;
  int deviceType_ = 255;
  bool limiting_ = false;
};

}  // namespace tavix::paramdesk
