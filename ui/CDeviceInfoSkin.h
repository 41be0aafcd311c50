#pragma once
// The bitmap set of the device information page ("DevInfo_config.ini"): the device name
// and address labels, three device-wide indicators and three rows of sixteen channel
// indicators. Indicators are buttons the page enables and disables by id; they keep the
// default cursor. Every indicator is created, with an empty rectangle when hidden.
#include <array>

#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CDeviceInfoSkin : public CLoadBmp {
 public:
  static constexpr int kRows = 3;
  static constexpr int kRowLength = 16;
  // Id of indicator index (0 to 15) of row (1 to 3).
  static int StateId(int row, int index);

  CDeviceInfoSkin();
  ~CDeviceInfoSkin() override;

  void Load() override;

  CStaticEx devTag;
  CStaticEx devIp;
  CxSkinButton ideErr;
  CxSkinButton idePoor;
  CxSkinButton encodeErr;
  std::array<CxSkinButton, kRowLength> row1;
  std::array<CxSkinButton, kRowLength> row2;
  std::array<CxSkinButton, kRowLength> row3;
};

}  // namespace tavix
