/*
 * Holds the device's whole DDNS record and the state needed to edit it one server at a time, with
 * the public handlers moving values between record and controls.
 */
#pragma once
// The multiple DDNS page (dialog 312): for each dynamic DNS service the device offers,
// whether it registers there, the server address and port, domain, account and the
// keep-alive time.
#include <span>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/DdnsPageModel.h"

namespace tavix::paramdesk {

class CMultiDdnsPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 312;
  enum Id : int {
    kServer = 418, kEnable = 464, kAddress = 746, kPort = 596, kDomain = 685, kUser = 686, kPassword = 687,
    kAlias = 688, kAlive = 689, kAliveRange = 970, kDomainLabel = 838, kAliasLabel = 822, kPicture = 813,
    kSave = 270, kRefresh = 678, kDefault = 269,
  };
  static constexpr int kDdnsCommand = 30;

  CMultiDdnsPage(QWidget* parent, PageContext context);
  ~CMultiDdnsPage() override;

  void OnServerChange();
  void LimitAddress();
  void CheckAliveTime();
  void OnSave();
  void OnRefresh();
  void OnDefault();

  const ddns::MultiDdnsPageRecord& Record() const { return record_; }
  int ShownServer() const { return shown_; }
  bool Loaded() const { return loaded_; }

 protected:
  void Load() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnCommand(int id, int code) override;
  void ReadSettings();
  void FillLists(bool enable);
  void Reselect();
  void ShowServer(int index);
  void StoreServer(int index);
  ddns::AliveBounds BoundsOfSelected() const;
  // A view of the record's own memory, not a copy: a read task fills record_ through it, so the
  // struct's layout must match the device's.
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }

  ddns::MultiDdnsPageRecord record_{};
  // Index of the entry now in the controls, or -1 when they belong to none.
  int shown_ = -1;
  // Unlike shown_, survives a reload, so the same server can be selected again.
  int remembered_ = 0;
  bool limiting_ = false;
  bool loaded_ = false;
  bool settingsRead_ = false;
  int noIpLow_ = 300;
  int low_ = 300;
  int high_ = 65535;
  int aliasTypeId_ = 3;
};

}  // namespace tavix::paramdesk
