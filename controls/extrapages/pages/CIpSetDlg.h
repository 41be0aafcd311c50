#pragma once
// "IP Set" (dialog 258): the source and destination address and port that the card
// overlay page's network capture listens on, the first fields of configuration 26 (its
// sniffer group 1); every other byte goes back as read. A save that worked closes it.
#include "controls/extrapages/model/SnifferModel.h"
#include "controls/extrapages/pages/CInterModalDlg.h"

namespace tavix::extrapages {

class CIpSetDlg final : public CInterModalDlg {
 public:
  static constexpr int kDialogId = 258;
  enum Id : int {
    kSourceIp = 1499, kSourcePort = 1496, kDestIp = 1498, kDestPort = 1497, kSave = 390, kRefresh = 323,
    kSourceIpLabel = 2001, kSourcePortLabel, kDestIpLabel, kDestPortLabel,
  };

  CIpSetDlg(CExtrapagesCtrl* control, QWidget* parent);
  const sniffer::Record& Record() const { return record_; }

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void OnSave();

  sniffer::Record record_{};
};

}  // namespace tavix::extrapages
