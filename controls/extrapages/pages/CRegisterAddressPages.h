#pragma once
// Two pages that edit one entry of a record at a time, chosen in a drop list: the auto
// register page (type 501, dialog 238, "Auto Register": up to 10 servers the device
// registers with, its device ID and an enable switch; configuration 23) and the
// multi-address page (type 518, dialog 249: per video channel an address, a port and five
// slots of an enable flag and a value 0..80; configuration 54, 16 channels).
#include <string>

#include "controls/extrapages/CInterPageDlg.h"
#include "sdk/devproto/NetFunctionRecords.h"

namespace tavix::extrapages {

class CAutoRegisterPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 238;
  enum Id : int {
    kNumber = 243, kAddress = 1947, kPort = 1415, kDeviceId = 1006, kEnable = 1722, kSave = 237, kRefresh = 235,
    kNumberLabel = 2001, kAddressLabel, kPortLabel, kDeviceIdLabel, kFrame,
  };

  CAutoRegisterPage(CExtrapagesCtrl* control, QWidget* parent);
  const devproto::netfunc::AutoRegisterRecord& Record() const { return record_; }
  int CurrentEntry() const { return current_; }

  struct Values {
    uint32_t port = 1;
    std::string deviceId;
    int32_t enable = 0;
  };

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  bool ReadValues();
  void StoreEntry();
  void ShowEntry();
  void OnNumberChange();
  void OnSave();

  devproto::netfunc::AutoRegisterRecord record_{};
  Values values_;
  int current_ = -1;
};

class CMultiAddressPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 249;
  enum Id : int {
    kChannel = 308, kAddress = 1007, kPort = 1415, kSave = 359, kRefresh = 322,
    kChannelLabel = 2001, kAddressLabel, kPortLabel, kFrame,
  };
  static constexpr int kSlotChecks[devproto::netfunc::kAddressSlots] = {1052, 1053, 357, 1054, 1056};
  static constexpr int kSlotEdits[devproto::netfunc::kAddressSlots] = {1006, 317, 318, 365, 366};
  static constexpr int kSlotMax = 80;

  CMultiAddressPage(CExtrapagesCtrl* control, QWidget* parent);
  const devproto::netfunc::MultiAddressRecord& Record() const { return record_; }
  int CurrentChannel() const { return current_; }
  int Channels() const { return channels_; }

  struct Values {
    uint32_t address = 0;
    int32_t port = 0;
    int32_t enable[devproto::netfunc::kAddressSlots] = {};
    uint32_t value[devproto::netfunc::kAddressSlots] = {};
  };

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void Refresh();
  bool ReadValues(Values& values);
  void StoreChannel(const Values& values);
  void ShowChannel();
  void OnChannelChange();
  void OnSave();

  devproto::netfunc::MultiAddressRecord record_{};
  int current_ = 0;
  int channels_ = -1;
};

}  // namespace tavix::extrapages
