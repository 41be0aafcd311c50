/*
 * Loads the top bar's bitmap set by building a list of rows and handing it to RunSkinRows. Load
 * collects the title, the About button and the groups that the configuration switches on; each
 * button row ties a member to its id and its look. The rows hold pointers to members of this
 * object, and they are run once the list is complete.
 */
#include "ui/CTitleBarSkin.h"

#include "config/CClientConfig.h"
#include "ui/BitmapSetRows.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace id = ids::titlebar;

// Slots of the skin group follow kSplitButtonStems (16Win before 13Win).
const std::array<SplitButtonSlot, 13> kSplitButtonLoadOrder = {{
    {"1Win", id::k1Win, 0},   {"4Win", id::k4Win, 1},   {"6Win", id::k6Win, 2},   {"7Win", id::k7Win, 3},
    {"8Win", id::k8Win, 4},   {"9Win", id::k9Win, 5},   {"13Win", id::k13Win, 7}, {"16Win", id::k16Win, 6},
    {"20Win", id::k20Win, 8}, {"25Win", id::k25Win, 9}, {"36Win", id::k36Win, 10}, {"49Win", id::k49Win, 11},
    {"64Win", id::k64Win, 12},
}};

std::string MainTitleText(const CClientConfig& config) {
  return Tr(config.TitleBarLook.TiltleInfo.Text) + "  " + config.Version;
}

CTitleBarSkin::CTitleBarSkin() = default;
CTitleBarSkin::~CTitleBarSkin() = default;

void CTitleBarSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const TitleBarLook& r = config.TitleBarLook;
  std::vector<SkinRow> rows = {TextRow{&title, r.TiltleInfo, MainTitleText(config), {}}};
  // Any value but 1 leaves the group out of the list, so Load does nothing to those buttons.
  if (r.HaveSystemButton == 1) {
    rows.insert(rows.end(), {
                                ButtonRow{&close, id::kClose, r.Close, ButtonDress::kFull},
                                ButtonRow{&sizeSwitch, id::kSizeSwitch, r.SizeSwitch, ButtonDress::kFull},
                                ButtonRow{&minimize, id::kMinimize, r.Minimize, ButtonDress::kFull},
                                ButtonRow{&menu, id::kMenu, r.Menu, ButtonDress::kFull},
                                ButtonRow{&lock, id::kLock, r.Lock, ButtonDress::kFull},
                            });
  }
  rows.push_back(ButtonRow{&about, id::kAbout, r.About, ButtonDress::kFull});
  if (r.HaveSwitchWindowButton == 1) {
    rows.insert(rows.end(), {
                                ButtonRow{&viewQuality, id::kViewQuality, r.ViewQuality, ButtonDress::kFullFirst},
                                ButtonRow{&realSmooth, id::kRealSmooth, r.RealSmooth, ButtonDress::kFullFirst},
                                ButtonRow{&fullScreen, id::kFullScreen, r.FullScreen, ButtonDress::kFullFirst},
                            });
    // split and the table share one index, while slot.look picks the skin record: at i 6 the 13Win
    // button takes SplitButtons[7], and at i 7 the 16Win button takes SplitButtons[6]. Both arrays
    // hold 13 entries and must grow together.
    for (size_t i = 0; i < split.size(); ++i) {
      const SplitButtonSlot& slot = kSplitButtonLoadOrder[i];
      rows.push_back(ButtonRow{&split[i], slot.id, r.SplitButtons[slot.look], ButtonDress::kFullFirst});
    }
  }
  RunSkinRows(*this, rows, ParseColor(r.Btn_TextColor));
}

}  // namespace tavix
