/*
 * Sets up the deploy button and the title of the device tree panel: Load takes their keys from two
 * different looks and passes both rows to RunSkinRows with the top bar's text colour.
 */
#include "ui/CDeviceSkin.h"

#include "config/CClientConfig.h"
#include "ui/BitmapSetRows.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CDeviceSkin::CDeviceSkin() = default;
CDeviceSkin::~CDeviceSkin() = default;

void CDeviceSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const SkinStaticKeys& titleKeys = config.DevicePanelLook.TiltleInfo;
  const std::vector<SkinRow> rows = {
      ButtonRow{&deploy, ids::device::kDeploy, config.RightBarLook.Deploy, ButtonDress::kFull},
      TextRow{&title, titleKeys, Tr(titleKeys.Text), {}},
  };
  RunSkinRows(*this, rows, ParseColor(config.TitleBarLook.Btn_TextColor));
}

}  // namespace tavix
