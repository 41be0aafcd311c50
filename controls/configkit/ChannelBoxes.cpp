/*
 * Keeps a dialog's channel check boxes in step with a channel mask. The boxes are set up from the
 * allowed mask, may then be switched together, and are finally read back as a mask.
 */
#include "controls/configkit/ChannelBoxes.h"

#include <algorithm>

#include "ui/kit/CDialogControls.h"

namespace tavix::configkit {

void InitChannelBoxes(ui::CDialogControls& dialog, const ChannelBoxes& boxes, int count, uint32_t allowed, int source) {
  for (int k = 0; k < boxes.boxes; ++k) {
    const int id = boxes.firstId + k;
    const bool shown = k < count && (allowed & ChannelMaskBit(k)) != 0;
    dialog.ShowItem(id, shown);
    dialog.CheckDlgButton(id, 0);
    dialog.EnableItem(id, true);
    if (shown && k == source) {
      dialog.CheckDlgButton(id, 1);
      dialog.EnableItem(id, false);
    }
  }
}

void SetAllChannelBoxes(ui::CDialogControls& dialog, const ChannelBoxes& boxes, int state, int source) {
  for (int k = 0; k < boxes.boxes; ++k) {
    if (k != source) dialog.CheckDlgButton(boxes.firstId + k, state);
  }
}

uint32_t CheckedChannelMask(const ui::CDialogControls& dialog, const ChannelBoxes& boxes, int count, uint32_t allowed) {
  uint32_t mask = 0;
  const int shown = std::min(count, boxes.boxes);
  for (int k = 0; k < shown; ++k) {
    if (dialog.IsDlgButtonChecked(boxes.firstId + k) == 1) mask |= ChannelMaskBit(k);
  }
  // SetAllChannelBoxes also checks hidden boxes, so the mask drops channels that are not allowed:
  // channels 0 and 2 checked give 0xA0000000, and allowed 0x80000000 leaves channel 0.
  return mask & allowed;
}

}  // namespace tavix::configkit
