/*
 * Converts between DeviceInfo records and "Device" XML elements. ReadDeviceElement takes the
 * attributes first and then the numbered children, whose number is bounded by the counts just
 * read; FillDeviceElement writes the same layout back. Slot i of an array is the child with "num"
 * i + 1 in both directions. DeviceElements finds the elements in a document and
 * PrintDeviceDocument turns the document into text.
 */
#include "core/DeviceFileXml.h"

#include <algorithm>

namespace tavix {
namespace {

// A missing attribute leaves the field as it was, so the record's defaults survive.
template <size_t N>
void ReadText(const tinyxml2::XMLElement* element, const char* name, char (&field)[N]) {
  if (const char* text = element->Attribute(name)) SetText(field, text);
}

// Children of one kind with "num" 1 to count, taken in order until count are stored.
// A missing "num" counts as 1 when missingIsFirst (channels and alarm inputs), otherwise
// the child is skipped (alarm outputs).
template <typename Entry>
void ReadNumberedChildren(const tinyxml2::XMLElement* element, const char* childName, int count,
                          bool missingIsFirst, Entry* entries) {
  // Counts children stored, not children seen: one with a bad "num" uses up no place, while a
  // repeated "num" overwrites its entry and counts again.
  int stored = 0;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(childName);
       child != nullptr && stored < count; child = child->NextSiblingElement(childName)) {
    int32_t num = 0;
    if (!ReadDeviceFileNumber(child, "num", num)) {
      if (!missingIsFirst) continue;
      num = 1;
    }
    // Widened before subtracting, since the lowest int32_t minus 1 would overflow. With count 4,
    // "num" 4 goes to index 3, while 0 and 5 are skipped.
    const int64_t index = int64_t{num} - 1;
    if (index < 0 || index >= count) continue;
    Entry& entry = entries[index];
    int32_t key = 0;
    // Without an "id" the entry keeps the key it had.
    if (ReadDeviceFileNumber(child, "id", key)) entry.key = key;
    ReadText(child, "title", entry.name);
    ++stored;
  }
}

// Appends one child per entry and leaves existing children alone, so an element that already has
// children of this name would end up with both sets. A null camera leaves that attribute out.
template <typename Entry>
void WriteNumberedChildren(tinyxml2::XMLElement* element, const char* childName, int count, const Entry* entries,
                           const char* camera) {
  tinyxml2::XMLDocument* doc = element->GetDocument();
  for (int i = 0; i < count; ++i) {
    tinyxml2::XMLElement* child = doc->NewElement(childName);
    child->SetAttribute("num", i + 1);
    child->SetAttribute("id", entries[i].key);
    child->SetAttribute("title", GetText(entries[i].name).c_str());
    if (camera != nullptr) child->SetAttribute("camera", camera);
    element->InsertEndChild(child);
  }
}

}  // namespace

// A missing attribute leaves out untouched, so callers can preset a default or test the result.
bool ReadDeviceFileNumber(const tinyxml2::XMLElement* element, const char* name, int32_t& out) {
  const char* text = element ? element->Attribute(name) : nullptr;
  if (text == nullptr) return false;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint64_t value = 0;
  // Unsigned arithmetic wraps without undefined behaviour, and the low 32 bits stay right however
  // long the number is: "4294967297" gives 1.
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint64_t>(*text - '0');
  // Negation wraps too: for "-1" the low 32 bits are all ones, which the casts below turn into -1.
  if (negative) value = 0u - value;
  out = static_cast<int32_t>(static_cast<uint32_t>(value));
  return true;
}

DeviceElementRead ReadDeviceElement(const tinyxml2::XMLElement* element, DeviceInfo& device) {
  DeviceElementRead read;
  read.hasId = ReadDeviceFileNumber(element, "id", read.id);
  // Shared by the reads below; each uses it only when its own read succeeded, so no value carries
  // over from one attribute to the next.
  int32_t number = 0;
  ReadText(element, "title", device.title);
  ReadText(element, "desc", device.desc);
  if (ReadDeviceFileNumber(element, "UseDDNS", number)) device.useDdns = number != 0 ? 1 : 0;
  ReadText(element, "DDNSIP", device.ddnsIp);
  // Only the low 16 bits are kept: 70000 becomes 4464.
  if (ReadDeviceFileNumber(element, "DDNSPort", number)) device.ddnsPort = static_cast<uint16_t>(number);
  ReadText(element, "DDNSDevName", device.ddnsDevName);
  ReadText(element, "ip", device.ip);
  if (ReadDeviceFileNumber(element, "port", number)) device.port = static_cast<uint16_t>(number);
  ReadText(element, "manufacturer", device.manufacturer);
  ReadText(element, "type", device.type);
  ReadText(element, "model", device.model);
  ReadText(element, "user", device.user);
  if (const char* text = element->Attribute("password")) {
    read.hasPassword = true;
    read.passwordText = text;
  }
  if (ReadDeviceFileNumber(element, "logintype", number)) device.loginType = number;
  ReadText(element, "cardsn", device.cardSn);
  // Clamped because this count bounds the writes into device.channels below; a negative number
  // becomes 0 and no channel is read. The alarm input count is treated likewise.
  if (ReadDeviceFileNumber(element, "channel", number)) device.channelCount = std::clamp(number, 0, kMaxDeviceChannels);
  if (ReadDeviceFileNumber(element, "multiplay", number)) device.multiPlay = number;
  if (ReadDeviceFileNumber(element, "alarm", number)) device.alarmInCount = std::clamp(number, 0, kMaxAlarmInputs);
  ReadNumberedChildren(element, "Channel", device.channelCount, true, device.channels);
  ReadNumberedChildren(element, "Alarm", device.alarmInCount, true, device.alarmIns);
  ReadAlarmOutputs(element, device);
  // Login and talk state belongs to a running session, not to the file, so a record just read
  // starts logged out.
  device.loggedIn = 0;
  device.loginHandle = 0;
  device.talking = 0;
  device.talkHandle = 0;
  return read;
}

// Unlike channels and alarm inputs, a count out of range is not clamped but drops all outputs. The
// count is stored before the children are read, so outputs without a child still count.
int ReadAlarmOutputs(const tinyxml2::XMLElement* element, DeviceInfo& device) {
  int32_t count = 0;
  // The result is not needed: a missing attribute leaves count at 0, which the next test treats as
  // no outputs.
  ReadDeviceFileNumber(element, "AlarmOutputChnlCnt", count);
  if (count < 1 || count > kMaxAlarmOutputs) {
    device.alarmOutCount = 0;
    return 0;
  }
  device.alarmOutCount = count;
  ReadNumberedChildren(element, "AlarmOutputChnl", count, false, device.alarmOuts);
  for (int i = 0; i < count; ++i) device.alarmOuts[i].state = 0;
  return 0;
}

// The order of the calls is the order of attributes in a new element, as tinyxml2 appends unknown
// names and changes known ones in place. Moving a line therefore changes the file's layout.
void FillDeviceElement(tinyxml2::XMLElement* element, const DeviceInfo& device, const std::string& passwordText,
                       bool donotRealMonitor) {
  element->SetAttribute("id", device.id);
  element->SetAttribute("title", GetText(device.title).c_str());
  element->SetAttribute("desc", GetText(device.desc).c_str());
  element->SetAttribute("UseDDNS", device.useDdns == 1 ? "1" : "0");
  element->SetAttribute("DDNSIP", GetText(device.ddnsIp).c_str());
  element->SetAttribute("DDNSPort", static_cast<unsigned>(device.ddnsPort));
  element->SetAttribute("DDNSDevName", GetText(device.ddnsDevName).c_str());
  element->SetAttribute("ip", GetText(device.ip).c_str());
  element->SetAttribute("port", static_cast<unsigned>(device.port));
  element->SetAttribute("manufacturer", GetText(device.manufacturer).c_str());
  element->SetAttribute("type", GetText(device.type).c_str());
  element->SetAttribute("model", GetText(device.model).c_str());
  element->SetAttribute("user", GetText(device.user).c_str());
  element->SetAttribute("password", passwordText.c_str());
  element->SetAttribute("logintype", device.loginType);
  element->SetAttribute("cardsn", GetText(device.cardSn).c_str());
  element->SetAttribute("rights", "");
  element->SetAttribute("alertout", "0");
  if (donotRealMonitor) {
    element->SetAttribute("channel", "0");
    // The element may come with this attribute from an earlier write, so leaving it unset would
    // not be enough.
    element->DeleteAttribute("multiplay");
    element->SetAttribute("alarm", "0");
    element->SetAttribute("AlarmOutputChnlCnt", "0");
    return;
  }
  element->SetAttribute("channel", device.channelCount);
  element->SetAttribute("multiplay", device.multiPlay);
  element->SetAttribute("alarm", device.alarmInCount);
  // Placed now so that it stays the last attribute; WriteAlarmOutputs sets its value.
  element->SetAttribute("AlarmOutputChnlCnt", "0");
  // A count outside the array's range is still written as an attribute above, but no children are,
  // so the array is not read past its end.
  if (device.channelCount >= 1 && device.channelCount <= kMaxDeviceChannels) {
    const std::string type = GetText(device.type);
    // Only a single-channel "IPC" or "IPSD" gets camera "10"; the same type with 2 channels gets
    // "0".
    const bool camera = (type == "IPC" || type == "IPSD") && device.channelCount == 1;
    WriteNumberedChildren(element, "Channel", device.channelCount, device.channels, camera ? "10" : "0");
  }
  if (device.alarmInCount >= 1 && device.alarmInCount <= kMaxAlarmInputs) {
    WriteNumberedChildren(element, "Alarm", device.alarmInCount, device.alarmIns, nullptr);
  }
  if (WriteAlarmOutputs(device, element) == 0) element->SetAttribute("AlarmOutputChnlCnt", "0");
}

// The range test comes first, so a bad count touches neither the element nor the array.
int WriteAlarmOutputs(const DeviceInfo& device, tinyxml2::XMLElement* element) {
  if (device.alarmOutCount < 1 || device.alarmOutCount > kMaxAlarmOutputs) return 0;
  element->SetAttribute("AlarmOutputChnlCnt", device.alarmOutCount);
  WriteNumberedChildren(element, "AlarmOutputChnl", device.alarmOutCount, device.alarmOuts, nullptr);
  return device.alarmOutCount;
}

// Looks only at direct children, so a "Device" nested deeper is not found. The pointers belong to
// doc and are valid only while it and the elements exist.
std::vector<tinyxml2::XMLElement*> DeviceElements(tinyxml2::XMLDocument& doc) {
  std::vector<tinyxml2::XMLElement*> out;
  for (tinyxml2::XMLElement* org = doc.FirstChildElement("Organization"); org != nullptr;
       org = org->NextSiblingElement("Organization")) {
    for (tinyxml2::XMLElement* device = org->FirstChildElement("Device"); device != nullptr;
         device = device->NextSiblingElement("Device")) {
      out.push_back(device);
    }
  }
  return out;
}

std::string PrintDeviceDocument(const tinyxml2::XMLDocument& doc) {
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // CStrSize counts the terminating null, so 5 means 4 characters of text. The test for 0 keeps
  // the subtraction from going negative and becoming a huge size_t.
  return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
}

}  // namespace tavix
