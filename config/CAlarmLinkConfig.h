#pragma once
// The operator's linkage strategy ("AlarmLink.xml"): per alarm source and alarm type the
// reaction, the cameras to show or record (policies) and the actions. No lock of its own.
#include <map>
#include <memory>
#include <string>

#include <tinyxml2.h>

#include "config/AlarmLinkDevice.h"

namespace tavix {

class CAlarmLinkConfig {
 public:
  CAlarmLinkConfig() = default;
  CAlarmLinkConfig(const CAlarmLinkConfig&) = delete;
  CAlarmLinkConfig& operator=(const CAlarmLinkConfig&) = delete;

  // 0; -101 no path; -102 cannot read or parse (store unchanged, an unparsable file is set
  // aside); -201 no "AlarmLink" (store empty); -401, -402 an attribute missing (what was
  // read before stays).
  int Load(const std::string& path);
  // 0; -101 no path; -102 cannot write; -103 refused while the last load found a file it
  // could not read (until a load reads its file or finds none).
  int Save(const std::string& path) const;
  int ReadDocument(const tinyxml2::XMLDocument& doc);
  void WriteDocument(tinyxml2::XMLDocument& doc) const;

  AlarmLinkDevice* FindDevice(const std::string& key);
  // A new, empty entry in place of one under the same key; nullptr for an empty key or one
  // longer than 31 characters.
  AlarmLinkDevice* AddDevice(const std::string& key);
  int RemoveDevice(const std::string& key);
  int CopyFrom(const CAlarmLinkConfig* source);
  // Every policy (or action) naming the camera, in every entry and type.
  int RemoveCameraPolicies(const std::string& cameraId);
  int RemoveCameraActions(const std::string& cameraId);

  const std::map<std::string, std::unique_ptr<AlarmLinkDevice>>& Devices() const { return devices_; }
  bool SameContent(const CAlarmLinkConfig& other) const;

 private:
  std::map<std::string, std::unique_ptr<AlarmLinkDevice>> devices_;
  bool loadFailed_ = false;  // the last load could not read its file
};

}  // namespace tavix
