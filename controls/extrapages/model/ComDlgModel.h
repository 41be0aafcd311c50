#pragma once
// The serial port dialog's rules without a window: which ports and functions the record
// offers, the list items of a port's line and what a store writes back. Configuration 6
// is the device's serial record (devproto::layout::CommConfigRecord); the dialog edits
// its port functions and the two ports' lines and sends every other byte back as read.
// A list the operator left as it was shown keeps the stored code, also a code the list
// shows in another way (one stop bit stored as 1) or not at all (baud code 1).
#include <cstdint>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigLayouts.h"

namespace tavix::extrapages::comdlg {

using Record = devproto::layout::CommConfigRecord;
inline constexpr int32_t kCommand = 6;
inline constexpr int32_t kSize = static_cast<int32_t>(sizeof(Record));
inline constexpr int kMaxPorts = static_cast<int>(devproto::layout::kSerialPorts);

// Port items: the device's serial ports, at most the record's two; none when the record
// names no function (or a capability that could not be read, below 0).
int PortCount(const Record& record, int serialPorts);
// The record's function names in order (its count held to 0..10).
std::vector<std::string> FunctionNames(const Record& record);

std::vector<std::string> DataBitItems();  // "5".."8"
std::vector<std::string> StopBitItems();  // "1", "2"
std::vector<std::string> BaudItems();     // "1200".."115200" (codes 2..9)
std::vector<std::string> ParityItems();   // English, to be translated

// The items a port's lists select; -1 where the stored value has no item.
struct PortChoice {
  int function = -1;
  int dataBits = -1;
  int stopBits = -1;
  int parity = -1;
  int baud = -1;
  bool operator==(const PortChoice&) const = default;
};
PortChoice ShowPort(const Record& record, int port);
// Writes each list the operator changed from what ShowPort gave (shown); a list left as
// shown, or with nothing selected, keeps its stored value.
void StorePort(const PortChoice& chosen, const PortChoice& shown, Record& record, int port);

}  // namespace tavix::extrapages::comdlg
