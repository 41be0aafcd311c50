#pragma once
// Three small network service pages, each one short record with "Save" (id 1) and a
// refresh button: DNS servers (type 504, dialog 248, configuration 28), a service port
// switch (type 520, dialog 252, configuration 56) and the idle logout (type 521, dialog
// 254, configuration 120). A page saves only after a read worked, so bytes it does not
// show always go back as the device gave them.
#include "controls/extrapages/CInterPageDlg.h"
#include "sdk/devproto/NetFunctionRecords.h"

namespace tavix::extrapages {

class CDnsPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 248;
  enum Id : int { kPrimary = 256, kSecondary = 260, kSave = 1, kRefresh = 2, kPrimaryLabel = 2001, kSecondaryLabel };
  // The first field of both boxes takes 0..223.
  static constexpr int kFirstFieldMax = 223;

  CDnsPage(CExtrapagesCtrl* control, QWidget* parent);
  const devproto::net::DnsRecord& Record() const { return record_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  devproto::net::DnsRecord record_{};
  bool read_ = false;
};

class CPortEnablePage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 252;
  enum Id : int { kEnable = 1052, kPort = 1006, kSave = 1, kRefresh = 2, kPortLabel = 2001 };

  CPortEnablePage(CExtrapagesCtrl* control, QWidget* parent);
  const devproto::netfunc::PortEnableRecord& Record() const { return record_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  struct Values {
    int32_t enable = 0;
    int32_t port = 0;
  };
  devproto::netfunc::PortEnableRecord record_{};
  Values values_;
  bool read_ = false;
};

class CAutoLogoutPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 254;
  enum Id : int { kEnable = 1052, kTime = 375, kSave = 1, kRefresh = 432, kTimeLabel = 2001, kUnit, kHint };
  static constexpr int kMaxMinutes = 120;

  CAutoLogoutPage(CExtrapagesCtrl* control, QWidget* parent);
  const devproto::netfunc::AutoLogoutRecord& Record() const { return record_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  struct Values {
    int32_t enable = 0;
    uint32_t minutes = 0;
  };
  devproto::netfunc::AutoLogoutRecord record_{};
  Values values_;
  bool read_ = false;
};

}  // namespace tavix::extrapages
