#pragma once
// The online-user page (dialog 241): the users logged in to the device, read straight
// from the device whenever the page is shown or hidden, and the reject and shield of the
// checked ones.
#include "controls/paramdesk/CParamPage.h"

namespace tavix::paramdesk {

class COnlineUserPage final : public CParamPage {
 public:
  enum Id : int { kList = 1054, kReject = 1052, kShield = 1053, kRefresh = 442, kSeconds = 1055 };
  static constexpr int kDialogId = 241;

  COnlineUserPage(QWidget* parent, PageContext context);

  void Refresh();
  void OnReject() { Control(false); }
  void OnShield() { Control(true); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Control(bool shield);
  void OnCommand(int id, int code) override;
};

}  // namespace tavix::paramdesk
