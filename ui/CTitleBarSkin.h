#pragma once
// The bitmap set of the main window's top bar ("TitleBar_config.ini"): the title text, the
// About button, the system group (close, size switch, minimize, menu, lock; only when
// HaveSystemButton is 1) and the view and split group (only when HaveSwitchWindowButton
// is 1). Buttons have no caption; their colour is the bar's Btn_TextColor.
#include <array>
#include <string>

#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CClientConfig;

// The split buttons in the order the bars load them, with their ids and their slot in
// the skin group's SplitButtons.
struct SplitButtonSlot {
  const char* stem;
  int id;
  size_t look;
};
extern const std::array<SplitButtonSlot, 13> kSplitButtonLoadOrder;

// The title both bars show: the translated TiltleInfo_Text of the top bar's skin, two
// blanks, the program's version text.
std::string MainTitleText(const CClientConfig& config);

class CTitleBarSkin : public CLoadBmp {
 public:
  CTitleBarSkin();
  ~CTitleBarSkin() override;

  void Load() override;

  CxSkinButton close;
  CxSkinButton sizeSwitch;
  CxSkinButton minimize;
  CxSkinButton menu;
  CxSkinButton lock;
  CStaticEx title;
  CxSkinButton viewQuality;
  CxSkinButton realSmooth;
  CxSkinButton fullScreen;
  std::array<CxSkinButton, 13> split;  // kSplitButtonLoadOrder
  CxSkinButton about;
};

}  // namespace tavix
