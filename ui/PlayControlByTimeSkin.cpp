/*
 * Load pairs each button member with its control id and skin record, then hands the table to
 * RunSkinRows with one text colour.
 */
#include "ui/PlayControlByTimeSkin.h"

#include "config/CClientConfig.h"
#include "ui/BitmapSetRows.h"
#include "ui/ControlIds.h"

namespace tavix {

PlayControlByTimeSkin::PlayControlByTimeSkin() = default;
PlayControlByTimeSkin::~PlayControlByTimeSkin() = default;

void PlayControlByTimeSkin::Load() {
  CClientConfig* config = CClientConfig::Instance();
  const SkinPlayBarExRecord& r = config->PlayBarEx;
  namespace id = ids::playbytime;
  // The rows hold addresses of this object's own buttons, so the table is built anew in each call.
  const std::vector<SkinRow> rows = {
      SheetButtonRow{&pause, id::kPause, r.Pause}, SheetButtonRow{&start, id::kStart, r.Start},
      SheetButtonRow{&stop, id::kStop, r.Stop},    SheetButtonRow{&fast, id::kFast, r.Fast},
      SheetButtonRow{&slow, id::kSlow, r.Slow},
  };
  RunSkinRows(*this, rows, ParseColor(config->RecordManage.MainSettings.Btn_TextColor));
}

}  // namespace tavix
