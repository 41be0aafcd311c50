/*
 * Dresses the record management dialog's two title buttons and its title text by running a table
 * of rows built from the RecordManage record.
 */
#include "ui/CRecordManageDlgSkin.h"

#include "config/CClientConfig.h"
#include "ui/BitmapSetRows.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

CRecordManageDlgSkin::CRecordManageDlgSkin() = default;
CRecordManageDlgSkin::~CRecordManageDlgSkin() = default;

void CRecordManageDlgSkin::Load() {
  // Slots of the record: Close, SizeSwitch, Minimize.
  const SkinTitleButtons& r = CClientConfig::Instance()->RecordManage;
  namespace id = ids::recordmanage;
  // The slots are picked by position, so this table depends on the record's slot order. Slots[2]
  // is left out, and the title's text is translated before it enters its row.
  const std::vector<SkinRow> rows = {
      ButtonRow{&close, id::kClose, r.Slots[0], ButtonDress::kFull},
      ButtonRow{&sizeSwitch, id::kSizeSwitch, r.Slots[1], ButtonDress::kFullEnabled},
      TextRow{&title, r.Title, Tr(r.Title.Text), {}},
  };
  RunSkinRows(*this, rows, ParseColor(r.MainSettings.Btn_TextColor));
}

}  // namespace tavix
