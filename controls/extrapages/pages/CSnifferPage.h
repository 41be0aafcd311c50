#pragma once
// The sniffer page, first form (type 502, dialog 239): four sniffer groups in one record
// (configuration 26), each with its source and destination, six frames and the channels
// ticked under "Record"; a channel belongs to one group at most. Made by the factory as a
// page (a save that worked waits and reads again), or by the card overlay page as a
// captioned pop-up (a save that worked closes it with OK).
#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/SnifferModel.h"

namespace tavix::extrapages {

class CSnifferPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 239;
  enum Mode : int { kPage = 0, kPopup = 1 };
  static constexpr const char* kBadKey = "F_Key word is Invalid! input again!";

  CSnifferPage(CExtrapagesCtrl* control, QWidget* parent, Mode mode);
  // A captioned pop-up over its parent.
  void MakePopup();

  const sniffer::Record& Record() const { return record_; }
  int ShownGroup() const { return shownGroup_; }
  int ChannelCount() const { return channels_; }
  const sniffer::ChannelOwners& Owners() const { return owners_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;
  void reject() override;

 private:
  enum class Stored { Ok, RangeRefused, BadKey };
  void OnGroupChange();
  void ShowGroup(int g);
  Stored StoreGroup(int g);
  void OnChannelClick(int channel);
  void OnSave();
  void OnData(int frame);

  Mode mode_;
  sniffer::Record record_{};
  int shownGroup_ = -1;
  int channels_ = sniffer::kDefaultChannels;
  sniffer::ChannelOwners owners_;
};

}  // namespace tavix::extrapages
