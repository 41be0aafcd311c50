#pragma once
// The bitmap set of the main window's bottom bar ("bottom_config.ini"): five function
// buttons with centred labels, About, the view and split group (when
// HaveSwitchWindowButton is 1; the split buttons only without a fixed window layout,
// Tavix_WndType -1), the system group without Lock (when HaveSystemButton is 1) and the
// title. Buttons have no caption; their colour is Btn_TextColor of the top bar's skin.
#include <array>

#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CBottomBarSkin : public CLoadBmp {
 public:
  // Alignment of the function labels: centred.
  static constexpr uint32_t kLabelAlign = 6;

  CBottomBarSkin();
  ~CBottomBarSkin() override;

  void Load() override;

  CxSkinButton about;
  CxSkinButton schemeRun;
  CxSkinButton alarmRec;
  CxSkinButton recManage;
  CxSkinButton eMap;
  CxSkinButton sysConfig;
  CStaticEx schemeRunLabel;
  CStaticEx alarmRecLabel;
  CStaticEx recManageLabel;
  CStaticEx eMapLabel;
  CStaticEx sysConfigLabel;
  CxSkinButton viewQuality;
  CxSkinButton realSmooth;
  std::array<CxSkinButton, 13> split;  // kSplitButtonLoadOrder
  CxSkinButton fullScreen;
  CxSkinButton close;
  CxSkinButton sizeSwitch;
  CxSkinButton minimize;
  CxSkinButton menu;
  CStaticEx title;
};

}  // namespace tavix
