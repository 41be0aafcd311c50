#pragma once
// The channel boxes of the "Save as" dialogs: check box k (firstId + k) stands for channel
// k, the chosen channels come back as a mask with channel k at bit 31 - k.
#include <cstdint>

namespace tavix::ui {
class CDialogControls;
}

namespace tavix::configkit {

constexpr uint32_t ChannelMaskBit(int channel) { return channel >= 0 && channel < 32 ? 0x80000000u >> channel : 0; }

struct ChannelBoxes {
  int firstId = 0;
  int boxes = 0;  // boxes in the dialog
};

// Boxes below the count whose channel the allowed mask has are shown, all unchecked and
// enabled; the source's box checked and disabled.
void InitChannelBoxes(ui::CDialogControls& dialog, const ChannelBoxes& boxes, int count, uint32_t allowed, int source);
// "All Channel": every box but the source's takes the state.
void SetAllChannelBoxes(ui::CDialogControls& dialog, const ChannelBoxes& boxes, int state, int source);
// The checked boxes below the count, ANDed with the allowed mask; 0 for no count.
uint32_t CheckedChannelMask(const ui::CDialogControls& dialog, const ChannelBoxes& boxes, int count, uint32_t allowed);

}  // namespace tavix::configkit
