#pragma once
// The account page (dialog 227): the device's groups and users as a tree, and the account
// dialogs and deletions; every change is one account operation, after which the page
// reads the record again.
#include <string>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/AccountPageModel.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tavix::paramdesk {

class CAccountPage final : public CParamPage {
 public:
  enum Id : int {
    kAddUser = 272, kModifyUser = 273, kDeleteUser = 442, kModifyPassword = 340, kAddGroup = 598,
    kModifyGroup = 614, kDeleteGroup = 615, kRefresh = 678, kTree = 619, kHint = 549, kBox = 2000, kTitle = 878,
  };
  static constexpr int kDialogId = 227;

  CAccountPage(QWidget* parent, PageContext context);
  QTreeWidget* Tree() const;
  void FillTree();
  void OnButton(int id);

 protected:
  void Load() override;

 private:
  void OnSelChanged();
  void Apply(const account::Buttons& buttons);
  account::Facts Facts();
  void Delete(bool group);
  void OnCommand(int id, int code) override;

  uint8_t deviceType_ = 255;
  int nameLength_ = 6;
  int passwordLength_ = 6;
};

}  // namespace tavix::paramdesk
