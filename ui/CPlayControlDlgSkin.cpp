/*
 * Dresses the playback bar from the PlayBar record: the seven buttons go through RunSkinRows as a
 * table of rows, and the position slider is set up separately by InitPlaySlider.
 */
#include "ui/CPlayControlDlgSkin.h"

#include "config/CClientConfig.h"
#include "ui/BitmapSetRows.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CPlayControlDlgSkin::CPlayControlDlgSkin() = default;
CPlayControlDlgSkin::~CPlayControlDlgSkin() = default;

void CPlayControlDlgSkin::Load() {
  CClientConfig* config = CClientConfig::Instance();
  const SkinPlayBarRecord& r = config->PlayBar;
  namespace id = ids::playcontrol;
  const CInitLanguage* language = CInitLanguage::GetInstance();
  // Each row ties a member button to its control id and its skin record. The rows carry the
  // button's address, so the buttons must stay in place while the rows are in use.
  const std::vector<SkinRow> rows = {
      SheetButtonRow{&pause, id::kPause, r.Pause},          SheetButtonRow{&start, id::kStart, r.Start},
      SheetButtonRow{&stop, id::kStop, r.Stop},             SheetButtonRow{&fast, id::kFast, r.Fast},
      SheetButtonRow{&slow, id::kSlow, r.Slow},             SheetButtonRow{&openFile, id::kOpenFile, r.OpenFile},
      SheetButtonRow{&playList, id::kPlayList, r.PlayList},
  };
  RunSkinRows(*this, rows, ParseColor(config->RecordManage.MainSettings.Btn_TextColor));
  // The slider counts as visible only when the flag is exactly 1. The messages are passed already
  // translated, with the [FilePath] mark still in the text.
  InitPlaySlider(r.StepLength.IsVisible == 1, r.StepLength.Position, r.SliderBackImage_Up, r.SliderBackImage_Over,
                 r.SliderBackImage_Down, r.SliderBackImage_Disable, r.download, &position, id::kPosition,
                 language->GetString("System Prompt"), language->GetString("Load background image [FilePath] failed!"),
                 "Step Len");
}

}  // namespace tavix
