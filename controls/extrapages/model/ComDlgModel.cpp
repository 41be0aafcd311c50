/*
 * Translates between the codes of the device's serial record and the item numbers of the dialog's
 * lists. ShowPort gives the items for a port, and StorePort later needs that same result beside
 * the operator's choice to tell which lists were changed. The function count from the record is
 * clamped before use, because it bounds both the name list and the function item.
 */
#include "controls/extrapages/model/ComDlgModel.h"

#include <algorithm>
#include <cstring>

namespace tavix::extrapages::comdlg {

namespace {

constexpr int kBaudCodeBase = 2;

int32_t FunctionCount(const Record& record) {
  const int32_t count = record.functionCount;
  return std::clamp<int32_t>(count, 0, static_cast<int32_t>(devproto::layout::kMaxPortFunctions));
}

}  // namespace

int PortCount(const Record& record, int serialPorts) {
  if (FunctionCount(record) == 0) return 0;
  return std::clamp(serialPorts, 0, kMaxPorts);
}

std::vector<std::string> FunctionNames(const Record& record) {
  std::vector<std::string> names;
  for (int32_t k = 0; k < FunctionCount(record); ++k) {
    const char* field = record.functionNames[k];
    // The name may fill its field without a NUL, so the field size bounds the length.
    names.emplace_back(field, strnlen(field, sizeof record.functionNames[k]));
  }
  return names;
}

std::vector<std::string> DataBitItems() { return {"5", "6", "7", "8"}; }
std::vector<std::string> StopBitItems() { return {"1", "2"}; }
std::vector<std::string> BaudItems() { return {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}; }
std::vector<std::string> ParityItems() { return {"None", "Odd", "Even", "Mark", "Space"}; }

PortChoice ShowPort(const Record& record, int port) {
  PortChoice c;
  if (port < 0 || port >= kMaxPorts) return c;
  const devproto::layout::SerialPortEntry& p = record.ports[port];
  c.function = p.function < FunctionCount(record) ? p.function : -1;
  c.dataBits = p.dataBits < 4 ? p.dataBits : -1;
  // Any nonzero code shows as item 1, the text "2".
  c.stopBits = p.stopBits != 0 ? 1 : 0;
  c.parity = p.parity < 5 ? p.parity : -1;
  // Baud codes start at 2: code 5 shows item 3, "9600", and StorePort turns item 3 back into 5.
  c.baud = p.baudCode >= kBaudCodeBase && p.baudCode < kBaudCodeBase + 8 ? p.baudCode - kBaudCodeBase : -1;
  return c;
}

void StorePort(const PortChoice& chosen, const PortChoice& shown, Record& record, int port) {
  if (port < 0 || port >= kMaxPorts) return;
  devproto::layout::SerialPortEntry& p = record.ports[port];
  // The comparison is with the item shown, not the stored byte. A stop bit code of 1 shows as item
  // 1, so leaving the list at item 1 keeps the 1 and does not write 2.
  const auto changed = [](int now, int before, int items) { return now >= 0 && now < items && now != before; };
  if (changed(chosen.function, shown.function, FunctionCount(record))) p.function = static_cast<uint8_t>(chosen.function);
  if (changed(chosen.dataBits, shown.dataBits, 4)) p.dataBits = static_cast<uint8_t>(chosen.dataBits);
  // The stored codes are 0 and 2, not the item number.
  if (changed(chosen.stopBits, shown.stopBits, 2)) p.stopBits = chosen.stopBits == 0 ? 0 : 2;
  if (changed(chosen.parity, shown.parity, 5)) p.parity = static_cast<uint8_t>(chosen.parity);
  if (changed(chosen.baud, shown.baud, 8)) p.baudCode = static_cast<uint8_t>(chosen.baud + kBaudCodeBase);
}

}  // namespace tavix::extrapages::comdlg
