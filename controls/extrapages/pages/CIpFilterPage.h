#pragma once
// The IP filter page (type 510, dialog 275, "EXTEND_CFG_IP Filter"): the device's access
// filter, an enable switch, white or black list mode and the two address lists of at most
// 200 addresses each (configuration 37). The lists on screen are the working copy; the
// record is rebuilt from them before a save and after every add or delete. An add reads
// the device's record first, so an address the device already holds in either list is
// refused by name.
#include <string>
#include <vector>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/NetFunctionModel.h"

namespace tavix::extrapages {

class CIpFilterPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 275;
  enum Id : int {
    kEnable = 242, kWhiteMode = 1106, kBlackMode = 323, kWhiteAddress = 322, kWhiteAdd = 318, kWhiteList = 1314,
    kWhiteDelete = 319, kBlackAddress = 1008, kBlackAdd = 320, kBlackList = 1311, kBlackDelete = 1321,
    kSave = 1, kRefresh = 2, kModeFrame = 2001, kWhiteFrame, kBlackFrame,
  };

  CIpFilterPage(CExtrapagesCtrl* control, QWidget* parent);

  const filterlist::Record& Record() const { return record_; }
  std::vector<std::string> Rows(int listId) const;

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  filterlist::Screen TakeScreen() const;
  bool Collect();
  void AddAddress(bool white);
  void DeleteSelected(bool white);
  void OnSave();

  filterlist::Record record_{};
};

}  // namespace tavix::extrapages
