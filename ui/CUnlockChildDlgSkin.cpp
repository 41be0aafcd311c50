/*
 * Builds the unlock panel's three controls from one skin record. Load computes a rectangle for the
 * second text, then hands three steps to RunSkinSetSteps, which receives this set together with
 * the list.
 */
#include "ui/CUnlockChildDlgSkin.h"

#include "config/CClientConfig.h"
#include "ui/ControlIds.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CUnlockChildDlgSkin::CUnlockChildDlgSkin() = default;
CUnlockChildDlgSkin::~CUnlockChildDlgSkin() = default;

void CUnlockChildDlgSkin::Load() {
  const SkinUnlockChildRecord& r = CClientConfig::Instance()->UnlockChild;
  CInitLanguage* language = CInitLanguage::GetInstance();
  // The second text: the title's rectangle moved down by its height plus 5 pixels.
  const CRect t = ParseRect(r.TiltleInfo.Position);
  // For example, a title at "10,20,110,40" is 20 high, so top is 45, bottom is 65 and the second
  // text gets "10,45,110,65".
  const int64_t top = static_cast<int64_t>(t.bottom) + 5;
  const int64_t bottom = top + (static_cast<int64_t>(t.bottom) - t.top);
  SkinStaticKeys below = r.TiltleInfo;
  below.Position = std::to_string(t.left) + "," + std::to_string(top) + "," + std::to_string(t.right) + "," +
                   std::to_string(bottom);
  RunSkinSetSteps(*this, {
      ButtonStep(unlock, ids::unlockchild::kUnlock, r.Unlock, language->GetString(r.Unlock.Text),
                 r.MainSettings.Btn_TextColor),
      TextStep(title, r.TiltleInfo, language->GetString(r.TiltleInfo.Text) + ":"),
      TextStep(second, below, std::nullopt),
  });
}

}  // namespace tavix
