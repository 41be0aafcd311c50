/*
 * Turns the "CFL_Asynch" header line into message fields and back. Reading splits the text after
 * the colon at each '&' and stores one key=value item at a time; writing joins the same six fields
 * into one value. Units and operations travel as names and are held as codes, so both directions
 * depend on the name lookups. A process-wide counter follows construction and destruction.
 */
#include "net/CFLMessage.h"

#include <atomic>
#include <string_view>

#include "net/CFLOperationTable.h"
#include "net/HTTPCommon.h"
#include "net/HttpText.h"

namespace tavix::net {
namespace {

std::atomic<int>& LiveCounter() {
  static std::atomic<int> count{0};
  return count;
}

// The index is the CFLUnit code, so the order must follow that enum. Index 0 is the fallback text,
// which the name lookup skips.
constexpr const char* kUnitNames[] = {"UnKnown", "SS", "MTS", "BLS", "DMS", "WEB", "VMS", "OP_CLIENT"};

// Unknown keys are ignored, and a repeated key overwrites the earlier value.
void StoreItem(CFLMessage& m, std::string_view item) {
  const size_t eq = item.find('=');
  if (eq == std::string_view::npos) return;  // a key without value carries nothing
  const std::string_view key = TrimHttpView(item.substr(0, eq));
  const std::string_view value = TrimHttpView(item.substr(eq + 1));
  if (key == "unit") {
    m.unit = CFLUnitFromName(std::string(value));
  } else if (key == "version") {
    m.version = CutText(value, 15);
  } else if (key == "session") {
    m.session = ParseUnsigned32(value);
  } else if (key == "sequence") {
    m.sequence = ParseUnsigned32(value);
  } else if (key == "id") {
    m.id = ParseUnsigned32(value);
  } else if (key == "operation") {
    m.operation = CFLOperationFromName(std::string(value));
  }
}

}  // namespace

int32_t CFLUnitFromName(const std::string& name) {
  for (int32_t code = 1; code <= 7; ++code) {
    if (name == kUnitNames[code]) return code;
  }
  return 0;
}

const char* CFLUnitToName(int32_t code) { return code >= 1 && code <= 7 ? kUnitNames[code] : kUnitNames[0]; }

// Relaxed order is enough because the counter guards no other data.
CFLMessage::CFLMessage() { LiveCounter().fetch_add(1, std::memory_order_relaxed); }

CFLMessage::~CFLMessage() { LiveCounter().fetch_sub(1, std::memory_order_relaxed); }

void CFLMessage::BindFields(CFLFieldBinder&) {}

std::string CFLMessage::CarriedKeys() const { return std::string(); }

int CFLMessage::LiveCount() { return LiveCounter().load(std::memory_order_relaxed); }

int CFLMessage::ParseAsynchHeader(const std::string& line) {
  if (line.find("CFL_Asynch") == std::string::npos) return -1;
  const size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return -1;
  std::string_view rest = std::string_view(line).substr(colon + 1);
  while (!rest.empty()) {
    // An empty item ends the walk; what follows names no key.
    if (rest.front() == '&') break;
    // For "CFL_Asynch: unit=SS&id=7&&session=3" the loop stores unit 1 and id 7, then meets the
    // empty item and stops, so session keeps its old value.
    const size_t amp = rest.find('&');
    StoreItem(*this, rest.substr(0, amp));
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return 0;
}

std::string CFLMessage::AsynchValue() const {
  return "version=" + version + "&operation=" + CFLOperationToName(operation) +
         "&session=" + std::to_string(session) + "&sequence=" + std::to_string(sequence) +
         "&unit=" + CFLUnitToName(unit) + "&id=" + std::to_string(id);
}

int CFLMessage::WriteAsynchHeader(HTTPCommon& http) {
  // The cut applies to the value alone, so the line break is still added after a long one; id
  // stands last and is the first to be lost.
  http.AppendToSendBuffer("CFL_Asynch:" + CutText(AsynchValue(), 127) + "\r\n");
  return 0;
}

}  // namespace tavix::net
