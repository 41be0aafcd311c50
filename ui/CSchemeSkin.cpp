/*
 * Dresses the scheme panel's buttons and title from the configuration, one step per control, all
 * run together by RunSkinSetSteps.
 */
#include "ui/CSchemeSkin.h"

#include "config/CClientConfig.h"
#include "ui/ControlIds.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CSchemeSkin::CSchemeSkin() = default;
CSchemeSkin::~CSchemeSkin() = default;

void CSchemeSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const SchemePanelLook& look = config.SchemePanelLook;
  // The panel has no text colour of its own here: the title bar's is passed to each button step.
  const std::string& colour = config.TitleBarLook.Btn_TextColor;
  namespace id = ids::scheme;
  // The expand button's record comes from the right bar's look, the rest from the scheme look. The
  // title's skin text is the key for its translation.
  RunSkinSetSteps(*this, {
      ButtonStep(deploy, id::kDeploy, config.RightBarLook.Deploy, "", colour),
      ButtonStep(schMge, id::kSchMge, look.SchMge, "", colour),
      ButtonStep(schRun, id::kSchRun, look.SchRun, "", colour),
      ButtonStep(recSchRun, id::kRecSchRun, look.RecSchRun, "", colour),
      ButtonStep(recSchStop, id::kRecSchStop, look.RecSchStop, "", colour),
      TextStep(title, look.TiltleInfo, CInitLanguage::GetInstance()->GetString(look.TiltleInfo.Text)),
  });
}

}  // namespace tavix
