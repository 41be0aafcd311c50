/*
 * Translates the stored codes of serial and PTZ records into list items and writes chosen items
 * back. The Show functions give -1 for a code without an item, and the Store functions skip -1, so
 * showing and storing an entry leaves an unknown code as it was. Ports and channels share ShowLine
 * and StoreLine for their four line settings.
 */
#include <algorithm>
#include <cstring>

#include "controls/paramdesk/model/SerialRecords.h"

namespace tavix::paramdesk::serial {

// A count of -3 gives 0, and 250 with a limit of 100 gives 100, so the result can bound a loop
// over a fixed array.
int ListCount(int32_t count, int limit) { return std::clamp<int32_t>(count, 0, limit); }

int LocalChannelCount(int channelCount, int32_t remoteChannels) {
  return static_cast<int>(std::max<int64_t>(0, int64_t{channelCount} - remoteChannels));
}

std::vector<std::string> DataBitItems() { return {"5", "6", "7", "8"}; }
std::vector<std::string> StopBitItems() { return {"1", "2"}; }
std::vector<std::string> ParityItems() { return {"None", "Odd", "Even", "Mark", "Space"}; }

std::vector<BaudItem> BaudItems(uint8_t deviceType) {
  static constexpr const char* kTexts[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"};
  // Mask bit n stands for baud code n: 0x38 has bits 3, 4 and 5, giving 2400, 4800 and 9600. The
  // loop starts at 2, so the text index is the code less 2.
  const uint32_t mask = deviceType == kFixedLineDevice ? 0x38u : 0x3FFu;
  std::vector<BaudItem> items;
  for (int code = 2; code <= 9; ++code)
    if ((mask >> code) & 1u) items.push_back({code, kTexts[code - 2]});
  return items;
}

bool IsMatrixProtocol(std::string_view protocol) {
  static constexpr std::string_view kMatrix[] = {"ADMATRIX", "JQ-MATRIX", "PE5051K", "PELCO-9750", "PELCO-CM9760",
                                                 "PELCOASCII"};
  // An exact, case-sensitive match of the whole name.
  return std::find(std::begin(kMatrix), std::end(kMatrix), protocol) != std::end(kMatrix);
}

LineChoice ShowLine(uint8_t dataBits, uint8_t stopBits, uint8_t parity, uint8_t baudCode) {
  LineChoice c;
  c.dataBits = dataBits < 4 ? dataBits : -1;
  // Any nonzero value shows as "2", item 1, which StoreLine writes as 2; a stored 1 therefore
  // becomes 2 once it is shown and stored.
  c.stopBits = stopBits != 0 ? 1 : 0;
  c.parity = parity < 5 ? parity : -1;
  c.baudCode = baudCode >= 2 && baudCode <= 9 ? baudCode : -1;
  return c;
}

void StoreLine(const LineChoice& choice, uint8_t& dataBits, uint8_t& stopBits, uint8_t& parity, uint8_t& baudCode) {
  if (choice.dataBits >= 0 && choice.dataBits < 4) dataBits = static_cast<uint8_t>(choice.dataBits);
  if (choice.stopBits >= 0 && choice.stopBits < 2) stopBits = choice.stopBits != 0 ? 2 : 0;
  if (choice.parity >= 0 && choice.parity < 5) parity = static_cast<uint8_t>(choice.parity);
  if (choice.baudCode >= 2 && choice.baudCode <= 9) baudCode = static_cast<uint8_t>(choice.baudCode);
}

PortChoice ShowPort(const CommPageRecord& record, int port) {
  PortChoice c;
  if (port < 0 || port > 1) return c;
  const PortLine& p = record.ports[port];
  c.line = ShowLine(p.dataBits, p.stopBits, p.parity, p.baudCode);
  const int functions = ListCount(record.functionCount, kMaxFunctions);
  // Held to the names the record really offers: function 7 with 5 names shows no selection, and
  // StorePort then keeps the 7.
  c.function = record.portFunction[port] < functions ? record.portFunction[port] : -1;
  return c;
}

void StorePort(const PortChoice& choice, CommPageRecord& record, int port) {
  if (port < 0 || port > 1) return;
  PortLine& p = record.ports[port];
  StoreLine(choice.line, p.dataBits, p.stopBits, p.parity, p.baudCode);
  if (choice.function >= 0 && choice.function < kMaxFunctions) record.portFunction[port] = static_cast<uint8_t>(choice.function);
}

ChannelChoice ShowChannel(const PtzChannelEntry& entry, int protocolItems) {
  ChannelChoice c;
  c.line = ShowLine(entry.dataBits, entry.stopBits, entry.parity, entry.baudCode);
  // Compared with the caller's item count, so an index past the filled list selects nothing.
  c.protocol = entry.protocolIndex < protocolItems ? entry.protocolIndex : -1;
  c.ptzType = entry.ptzType <= 1 ? entry.ptzType : -1;
  c.address = entry.address;
  c.cameraId = entry.cameraId;
  c.matrixId = entry.matrixId;
  return c;
}

void StoreChannel(const ChannelChoice& choice, bool remotePtz, PtzChannelEntry& entry) {
  if (remotePtz) {
    if (choice.ptzType == 0 || choice.ptzType == 1) entry.ptzType = static_cast<uint8_t>(choice.ptzType);
    // Tests the stored type, not the choice: with no type chosen, an entry already remote still
    // keeps its line, protocol and numbers. Without remote PTZ the type is neither written nor
    // looked at.
    if (entry.ptzType != 0) return;
  }
  StoreLine(choice.line, entry.dataBits, entry.stopBits, entry.parity, entry.baudCode);
  if (choice.protocol >= 0 && choice.protocol < kMaxProtocols) entry.protocolIndex = static_cast<uint8_t>(choice.protocol);
  const auto number = [](int value, uint8_t& field) {
    // 300 is stored as 255, while -1 leaves the field alone; without the cap the cast would turn
    // 300 into 44.
    if (value >= 0) field = static_cast<uint8_t>(std::min(value, 255));
  };
  number(choice.address, entry.address);
  number(choice.cameraId, entry.cameraId);
  number(choice.matrixId, entry.matrixId);
}

// A name that fills all 16 bytes has no NUL, so the length is bounded by the field.
std::string FieldName(const char (&field)[16]) { return std::string(field, strnlen(field, sizeof field)); }

}  // namespace tavix::paramdesk::serial
