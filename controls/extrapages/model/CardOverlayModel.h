#pragma once
// The card overlay page's rules without a window: the capture modes and protocols the
// device offers (configuration 67), how the overlay settings (68) show, the renaming of
// the device's "NONE" protocol to "ATM/POS" in the second mode, what "SET" opens, and
// what a save writes back. Bytes the page does not name go back as read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/devproto/CaptureRecords.h"

namespace tavix::extrapages::cardoverlay {

using ProtocolRecord = devproto::capture::CardProtocolRecord;
using OverlayRecord = devproto::capture::CardOverlayRecord;
inline constexpr int32_t kProtocolCommand = devproto::capture::kCardProtocolConfig;
inline constexpr int32_t kOverlayCommand = devproto::capture::kCardOverlayConfig;
inline constexpr int kChannelBoxes = 32;
inline constexpr int kDefaultChannels = 16;
inline constexpr const char* kAtmPos = "ATM/POS";
inline constexpr const char* kNone = "NONE";

// "COM" when bit 1 is set, then "NET" when bit 0 is (English, to be translated).
std::vector<std::string> ModeItems(uint8_t modeBits);
// The protocol names up to the first empty slot.
std::vector<std::string> ProtocolNames(const ProtocolRecord& record);
// The positions, English: "LeftTop", "LeftBottom", "RightTop", "RightBottom".
std::vector<std::string> PositionItems();

// The mode item of a stored mode (2: the first item, else the second), and the mode a
// mode item stores (none chosen: the stored one).
int ModeItemOf(int32_t mode);
int32_t ModeOfItem(int item, int32_t stored);
// The protocol item whose text equals the name: the last one among the first 32, -1 none.
int ProtocolItemOf(const std::vector<std::string>& items, const std::string& name);

// On a mode change: the item renamed and its new text ("NONE" shown as "ATM/POS" in the
// second mode, back in the first); none when there is nothing to rename.
struct Rename {
  int index = -1;
  std::string text;
};
std::optional<Rename> RenameForMode(const std::vector<std::string>& items, int modeItem);

// What "SET" opens, and its caption (English).
enum class Target { None = -1, Sniffer = 0, Serial = 1, Network = 2 };
Target TargetOf(int modeItem, const std::string& protocol);
const char* TargetCaption(Target target);

// The operator's choices at a save.
struct OverlayChoice {
  int modeItem = -1;
  int protocolItem = -1;
  std::string protocol;  // the selected item's text
  bool preview = false;
  bool encode = false;
  int position = -1;     // item, -1 none
  uint32_t checks = 0;   // bit k: box k + 1 ticked
};
// Boxes shown: the channel count held to 0..32.
int ChannelBoxes(int channelCount);
// Writes the choices: the position and mode when chosen, the two overlay bits (others
// kept), a chosen protocol of at most 32 bytes NUL-padded (a longer one keeps the field),
// and the mask bits of the shown boxes only.
void Store(const OverlayChoice& choice, int channelCount, OverlayRecord& record);
std::string ProtocolName(const OverlayRecord& record);

}  // namespace tavix::extrapages::cardoverlay
