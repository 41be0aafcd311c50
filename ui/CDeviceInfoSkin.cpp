/*
 * Creates the device page's labels and indicators. Load collects one row per control, first the
 * five fixed ones and then the grid of channel indicators, and hands the list to RunSkinRows.
 */
#include "ui/CDeviceInfoSkin.h"

#include "config/CClientConfig.h"
#include "ui/BitmapSetRows.h"
#include "ui/ControlIds.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

int CDeviceInfoSkin::StateId(int row, int index) {
  namespace id = ids::deviceinfo;
  static constexpr int kFirst[kRows] = {id::kStateRow1, id::kStateRow2, id::kStateRow3};
  // Rows count from 1 and indexes from 0: row 2, index 5 gives kStateRow2 + 5. The row indexes the
  // table unchecked, so it must be 1 to 3.
  return kFirst[row - 1] + index;
}

CDeviceInfoSkin::CDeviceInfoSkin() = default;
CDeviceInfoSkin::~CDeviceInfoSkin() = default;

void CDeviceInfoSkin::Load() {
  namespace id = ids::deviceinfo;
  const CClientConfig& config = *CClientConfig::Instance();
  const DeviceInfoPageLook& r = config.DeviceInfoPageLook;
  std::vector<SkinRow> rows = {
      TextRow{&devTag, r.DevTag, Tr(r.DevTag.Text), {}},
      TextRow{&devIp, r.DevIp, Tr(r.DevIp.Text), {}},
      ButtonRow{&ideErr, id::kIdeErr, r.IdeErr, ButtonDress::kNoCursor},
      ButtonRow{&idePoor, id::kIdePoor, r.IdePoor, ButtonDress::kNoCursor},
      ButtonRow{&encodeErr, id::kEncodeErr, r.EncodeErr, ButtonDress::kNoCursor},
  };
  std::array<CxSkinButton, kRowLength>* lines[kRows] = {&row1, &row2, &row3};
  for (int row = 1; row <= kRows; ++row) {
    for (int i = 0; i < kRowLength; ++i) {
      // The arrays and settings count rows from 0, StateId from 1, hence the separate r0.
      const size_t r0 = static_cast<size_t>(row - 1), i0 = static_cast<size_t>(i);
      SkinButtonKeys keys;  // no tool tip
      keys.Position = r.StatePosition[r0][i0];
      keys.IsVisible = r.StateIsVisible[r0][i0];
      rows.push_back(ButtonRow{&(*lines[r0])[i0], StateId(row, i), keys, ButtonDress::kNoCursor});
    }
  }
  RunSkinRows(*this, rows, ParseColor(config.TitleBarLook.Btn_TextColor));
}

}  // namespace tavix
