/*
 * Lists the bottom bar's controls as rows and runs them in one pass. The scheme, record, map,
 * configuration and about buttons are always listed; the window switching and system buttons join
 * only when the skin's flags equal 1, and the title comes last.
 */
#include "ui/CBottomBarSkin.h"

#include "config/CClientConfig.h"
#include "ui/BitmapSetRows.h"
#include "ui/CTitleBarSkin.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CBottomBarSkin::CBottomBarSkin() = default;
CBottomBarSkin::~CBottomBarSkin() = default;

void CBottomBarSkin::Load() {
  namespace id = ids::bottombar;
  const CClientConfig& config = *CClientConfig::Instance();
  const BottomBarLook& r = config.BottomBarLook;
  // A TextRow shows its caption as given, so the label's text is translated here.
  auto label = [](CStaticEx* text, const SkinStaticKeys& keys) {
    return TextRow{text, keys, Tr(keys.Text), kLabelAlign};
  };
  std::vector<SkinRow> rows = {
      ButtonRow{&schemeRun, id::kSchemeRun, r.SchemeRun, ButtonDress::kFull},
      label(&schemeRunLabel, r.SchemeRunLabel),
      ButtonRow{&alarmRec, id::kAlarmRec, r.AlarmRec, ButtonDress::kFull},
      label(&alarmRecLabel, r.AlarmRecLabel),
      ButtonRow{&recManage, id::kRecManage, r.RecManage, ButtonDress::kFull},
      label(&recManageLabel, r.RecManageLabel),
      ButtonRow{&eMap, id::kEMap, r.EMap, ButtonDress::kFull},
      label(&eMapLabel, r.EMapLabel),
      ButtonRow{&sysConfig, id::kSysConfig, r.SysConfig, ButtonDress::kFull},
      label(&sysConfigLabel, r.SysConfigLabel),
      ButtonRow{&about, id::kAbout, r.About, ButtonDress::kFull},
  };
  // Any value other than 1 leaves these rows out, and their buttons are then not set up by this
  // Load.
  if (r.HaveSwitchWindowButton == 1) {
    rows.insert(rows.end(), {
                                ButtonRow{&viewQuality, id::kViewQuality, r.ViewQuality, ButtonDress::kFullFirst},
                                ButtonRow{&realSmooth, id::kRealSmooth, r.RealSmooth, ButtonDress::kFullFirst},
                                ButtonRow{&fullScreen, id::kFullScreen, r.FullScreen, ButtonDress::kFullFirst},
                            });
    // The split buttons need both conditions: the switch flag above and a window type of -1.
    if (config.Tavix_WndType == -1) {
      for (size_t i = 0; i < split.size(); ++i) {
        // Entry i of the order table gives button i its id and, through look, the index of its
        // keys in SplitButtons, which need not be i. The table must have at least as many entries
        // as split.
        const SplitButtonSlot& slot = kSplitButtonLoadOrder[i];
        rows.push_back(ButtonRow{&split[i], slot.id, r.SplitButtons[slot.look], ButtonDress::kFullFirst});
      }
    }
  }
  if (r.HaveSystemButton == 1) {
    rows.insert(rows.end(), {
                                ButtonRow{&close, id::kClose, r.Close, ButtonDress::kFull},
                                ButtonRow{&sizeSwitch, id::kSizeSwitch, r.SizeSwitch, ButtonDress::kFull},
                                ButtonRow{&minimize, id::kMinimize, r.Minimize, ButtonDress::kFull},
                                ButtonRow{&menu, id::kMenu, r.Menu, ButtonDress::kFull},
                            });
  }
  // The empty alignment means that SetAlign is not called for the title, unlike the labels, which
  // pass kLabelAlign.
  rows.push_back(TextRow{&title, r.TiltleInfo, MainTitleText(config), {}});
  RunSkinRows(*this, rows, ParseColor(config.TitleBarLook.Btn_TextColor));
}

}  // namespace tavix
