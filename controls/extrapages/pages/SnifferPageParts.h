#pragma once
// The controls the two sniffer pages share (dialogs 239 and 284): the group list, the
// two addresses and ports, the six frame rows (offset, length, key, "Data"), the hidden
// display position and the "Record" channel boxes; and the bindings of a group's fields
// to them, for the group layouts of either form.
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "controls/extrapages/model/SnifferModel.h"
#include "controls/extrapages/pages/CapturePageParts.h"
#include "ui/kit/DialogTemplate.h"

namespace tavix::extrapages::snifferparts {

enum Id : int {
  kGroup = 1521, kSourceIp = 1499, kDestIp = 1498, kSourcePort = 1496, kDestPort = 1497, kPosition = 1495,
  kFirstData = 3001, kFirstChannel = 2070, kSave = 237, kRefresh = 235,
  // Labels.
  kGroupLabel = 2201, kSourceIpLabel, kSourcePortLabel, kDestIpLabel, kDestPortLabel, kPositionLabel,
  kOffsetHeader, kLengthHeader, kKeyHeader, kRecordLabel, kFirstFrameLabel,  // six frame labels
  kFrame = 2230,
};
inline constexpr int kOffsetIds[] = {1502, 1503, 1506, 1509, 1512, 1515};
inline constexpr int kLengthIds[] = {1504, 1505, 1507, 1510, 1513, 1516};
inline constexpr int kKeyIds[] = {1500, 1501, 1508, 1511, 1514, 1517};

// The shared controls with `boxes` channel boxes; the rows below them start at the
// returned y (dialog units).
ui::DialogTemplate SharedTemplate(int boxes, int* belowBoxes);
// The shared controls made ready: the position list's two entries (as translated), the
// group list's groups with none chosen, `boxes` checkable channel boxes and the edits'
// text limits.
void SetUpShared(ui::CDialogControls& page, const std::string& top, const std::string& bottom, int boxes);

// A group's addresses, ports, display position and frame rows (offsets 0..1460, lengths
// 0..15, keys of at most 15 bytes).
template <class G>
ui::FieldBindings<G> GroupBindings() {
  ui::FieldBindings<G> b;
  b.Add(DottedAddress(kSourceIp, &G::sourceIp));
  b.Int(kSourcePort, &G::sourcePort, 0, 65535, "Source Port");
  b.Add(DottedAddress(kDestIp, &G::destIp));
  b.Int(kDestPort, &G::destPort, 0, 65535, "Dest Port");
  b.ComboIndex(kPosition, &G::position);
  using Frame = std::remove_extent_t<decltype(G::frames)>;
  for (int k = 0; k < devproto::capture::kSnifferFrames; ++k) {
    const auto at = [k](size_t offset) {
      return [k, offset](G& g) -> void* { return reinterpret_cast<char*>(&g.frames[k]) + offset; };
    };
    b.Int(kOffsetIds[k], Word<G>(at(offsetof(Frame, offset))), 0, sniffer::kMaxOffset);
    b.Int(kLengthIds[k], Word<G>(at(offsetof(Frame, length))), 0, sniffer::kMaxTypedFrameLength);
    b.Text(kKeyIds[k], FixedText<G, 16>([k](G& g) { return g.frames[k].key; }), 15);
  }
  return b;
}

}  // namespace tavix::extrapages::snifferparts
