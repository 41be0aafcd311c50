#pragma once
// The sniffer page, second form (type 514, dialog 284): one record a group
// (configuration 48, the group as the channel) with a date scope, a protocol text and a
// sniffer mode (network or serial line) added; "Record" offers 16 channels. A save sends
// the group, and in network mode group 1's record with its mode set to network; it fails
// when either send failed. Also a captioned pop-up of the card overlay page, which stays
// open after a save.
#include <array>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/SnifferModel.h"

namespace tavix::extrapages {

class CSnifferExPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 284;
  enum Id : int {
    kModeGroup = 476, kNet = 1106, kSerial = 323, kDateScope = 1052, kProtocolEnable = 1053, kProtocol = 324,
  };
  static constexpr const char* kGetFailed = "Get DATA Failed!";
  static constexpr const char* kSetFailed = "Set DATA Failed!";

  CSnifferExPage(CExtrapagesCtrl* control, QWidget* parent);
  void MakePopup();

  const sniffer::ExGroup& Group(int g) const { return groups_[static_cast<size_t>(g)]; }
  int ShownGroup() const { return shownGroup_; }
  int ChannelCount() const { return channels_; }
  // Group g shown after storing the group shown (the serial mode shows group 1 alone).
  void OnModeChange();

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;
  void reject() override;

 private:
  // Reads one group (0..3) or all (-1, stopping at the first failure).
  bool LoadGroups(int which);
  void ShowSelected();
  void ShowGroup(int g);
  bool StoreGroup(int g);
  void EnableAddresses(bool network);
  void OnRefresh();
  void OnSave();
  void OnData(int frame);
  std::string T(const char* text) const;

  std::array<sniffer::ExGroup, devproto::capture::kSnifferGroups> groups_{};
  int shownGroup_ = -1;
  int channels_ = sniffer::kDefaultChannels;
  int remembered_ = -1;
  bool popup_ = false;
};

}  // namespace tavix::extrapages
