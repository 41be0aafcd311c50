// The alarm outputs of a "Device" element of the device file: "AlarmOutputChnlCnt" and
// one "AlarmOutputChnl" child (num, id, title) per output.
#include <tinyxml2.h>

#include "core/CDeviceManager.h"

namespace tavix {

// Returns the number of outputs written. A count out of range adds nothing to the element, which
// ReadAlarmOutputs takes as no outputs.
int CDeviceManager::WriteAlarmOutputs(const DeviceInfo& device, tinyxml2::XMLElement* element) {
  if (!element || device.alarmOutCount < 1 || device.alarmOutCount > kMaxAlarmOutputs) return 0;
  element->SetAttribute("AlarmOutputChnlCnt", device.alarmOutCount);
  for (int i = 0; i < device.alarmOutCount; ++i) {
    tinyxml2::XMLElement* child = element->InsertNewChildElement("AlarmOutputChnl");
    child->SetAttribute("num", i + 1);
    child->SetAttribute("id", device.alarmOuts[i].key);
    child->SetAttribute("title", GetText(device.alarmOuts[i].name).c_str());
  }
  return device.alarmOutCount;
}

int CDeviceManager::ReadAlarmOutputs(const tinyxml2::XMLElement* element, DeviceInfo& device) {
  if (!element) return 0;
  int count = 0;
  if (element->QueryIntAttribute("AlarmOutputChnlCnt", &count) != tinyxml2::XML_SUCCESS || count < 1 ||
      count > kMaxAlarmOutputs) {
    device.alarmOutCount = 0;
    return 0;
  }
  device.alarmOutCount = count;
  int stored = 0;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement("AlarmOutputChnl");
       child && stored < count; child = child->NextSiblingElement("AlarmOutputChnl")) {
    int num = 0;
    // The slot comes from num and not from the order of the children: with a count of 4, num 3
    // fills slot 2, while num 5 is skipped and does not count as stored.
    if (child->QueryIntAttribute("num", &num) != tinyxml2::XML_SUCCESS || num < 1 || num > count) continue;
    AlarmChannelInfo& out = device.alarmOuts[num - 1];
    // A missing id or title keeps what the record already holds. The state is not part of the
    // file, so it starts at 0.
    out.key = child->IntAttribute("id", out.key);
    if (const char* title = child->Attribute("title")) SetText(out.name, title);
    out.state = 0;
    ++stored;
  }
  return 0;
}

}  // namespace tavix
