#pragma once
// The "Device" element of "device.xml": reading one into a record and writing a record
// into one. The password attribute is handed over as it stands in the file; sealing and
// opening it is the caller's (CDeviceManagerFile.cpp).
#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/DeviceInfo.h"

namespace tavix {

// A decimal attribute read leniently: leading blanks, a sign, digits up to the first
// other character ("12abc" is 12, "abc" is 0), taken modulo 2^32. False when missing.
bool ReadDeviceFileNumber(const tinyxml2::XMLElement* element, const char* name, int32_t& out);

struct DeviceElementRead {
  bool hasId = false;
  int32_t id = 0;              // the "id" attribute's number as read
  bool hasPassword = false;
  std::string passwordText;    // the "password" attribute as read
};

// Fills a freshly constructed record from the element: every attribute present, the
// channels, alarm inputs and alarm outputs; not the id and the password (returned).
DeviceElementRead ReadDeviceElement(const tinyxml2::XMLElement* element, DeviceInfo& device);

// "AlarmOutputChnlCnt" and the "AlarmOutputChnl" children into the record; 0.
int ReadAlarmOutputs(const tinyxml2::XMLElement* element, DeviceInfo& device);

// Sets the element's attributes in the written order (existing ones are overwritten in
// place) and appends its children; the password attribute gets passwordText.
// donotRealMonitor: written with no channels, alarms or children, and without "multiplay".
void FillDeviceElement(tinyxml2::XMLElement* element, const DeviceInfo& device, const std::string& passwordText,
                       bool donotRealMonitor);

// With alarmOutCount 1 to 64: sets "AlarmOutputChnlCnt", appends one "AlarmOutputChnl" per
// output and returns their number; otherwise writes nothing and returns 0.
int WriteAlarmOutputs(const DeviceInfo& device, tinyxml2::XMLElement* element);

// The "Device" children of every root-level "Organization", in document order.
std::vector<tinyxml2::XMLElement*> DeviceElements(tinyxml2::XMLDocument& doc);

// The document as text, as it is written to the file.
std::string PrintDeviceDocument(const tinyxml2::XMLDocument& doc);

}  // namespace tavix
