#pragma once
// Bitmap set of the PTZ pad ("PTZ8_config.ini"): the expand button shared with the other
// panels of the right bar (placed by "right_config.ini"), the lock button, eight direction
// buttons around the positioning switch, three pairs of lens buttons with their labels,
// the title and the speed list with its label. The buttons carry no caption; their
// translated tip texts are their tool tips.
#include <array>

#include "ui/CLoadBmp.h"
#include "ui/CSkinCbx.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

namespace ptzpad {
inline constexpr int kAddZoom = 2382, kReduceZoom = 2383, kAddFocus = 2384, kReduceFocus = 2385;
inline constexpr int kAddAperture = 2386, kReduceAperture = 2387;
inline constexpr int kStep = 2405, kUp = 2406, kLeftUp = 2407, kLeft = 2408, kLeftDown = 2409, kDown = 2410;
inline constexpr int kRightDown = 2411, kRight = 2412, kRightUp = 2413, kSit = 2414, kDeploy = 2415, kLock = 2416;
}  // namespace ptzpad

class CPTZ8OriSkin : public CLoadBmp {
 public:
  CPTZ8OriSkin();
  ~CPTZ8OriSkin() override;

  void Load() override;
  // On: the six lens buttons and the switch are enabled, the eight direction buttons only
  // while rectangle positioning is off. Off: all fifteen are disabled. Lock and expand are
  // never touched.
  void EnablePad(bool on, bool rectSelect);

  // The eight direction buttons, then the six lens buttons.
  std::array<CxSkinButton*, 8> Directions();
  std::array<CxSkinButton*, 6> Lenses();

  CxSkinButton deploy;
  CxSkinButton lock;
  CStaticEx title;
  CxSkinButton up, leftUp, left, leftDown, down, rightDown, right, rightUp;
  CxSkinButton sit;
  CStaticEx zoomLabel, focusLabel, apertureLabel;
  CxSkinButton addZoom, reduceZoom, addFocus, reduceFocus, addAperture, reduceAperture;
  CStaticEx stepLabel;
  CSkinCbx stepList;
};

}  // namespace tavix
