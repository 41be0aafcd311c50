#pragma once
// The dialog templates of the platform access pages with fixed records, channel tables,
// mobile identity and text blocks, and the control ids the pages bind. Save and Refresh
// are IDOK (1) and IDCANCEL (2) unless a page names its own.
#include "ui/kit/DialogTemplate.h"

namespace tavix::extrapages::access {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// The template of the type's page; an empty template (no controls) for other types.
ui::DialogTemplate AccessTemplate(int type);

// The Save and Refresh buttons of the type's page.
struct SaveButtons {
  int save = kIdOk;
  int refresh = kIdCancel;
};
SaveButtons AccessButtons(int type);

// Ids named by the pages' rules (the rest are in the templates only).
namespace id {
// Type 3: the mobile identity labels and edits.
inline constexpr int kMdnLabel = 442, kMdn = 443, kImsiLabel = 444, kUimLabel = 445, kImsi = 446, kUim = 447,
                     kEsnLabel = 448, kEsn = 449;
// Type 11: the channel list and the shown channel's entry.
inline constexpr int kChannelIdChannel = 1544, kChannelIdEnable = 1580, kChannelIdText = 1579;
// Type 30: the channel list and the four lists of the shown channel.
inline constexpr int kAudioChannel = 309, kAudioEncode = 303, kAudioRate = 327, kAudioBits = 304, kAudioBitRate = 305;
// Type 29: the state text and the two length hints.
inline constexpr int kStateText = 467, kPuIdLength = 468, kServerIdLength = 469;
// Type 39: the clamped edits.
inline constexpr int kUploadPort = 1415, kUploadInterval = 418;
// Type 38: the clamped channel edits.
inline constexpr int kVideoSwitch = 533, kDoorOpen = 535, kDoorClose = 536;
}  // namespace id

}  // namespace tavix::extrapages::access
