#pragma once
// One alarm source of the alarm link store: its key and a reaction per alarm type.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "config/AlarmLinkTypeConfig.h"

namespace tavix {

class AlarmLinkDevice {
 public:
  explicit AlarmLinkDevice(std::string key) : key_(std::move(key)) {}
  AlarmLinkDevice(const AlarmLinkDevice& other);
  AlarmLinkDevice& operator=(const AlarmLinkDevice&) = delete;

  const std::string& Key() const { return key_; }
  AlarmLinkTypeConfig* GetTypeConfig(int type);
  const AlarmLinkTypeConfig* GetTypeConfig(int type) const;
  // A new reaction in place of an existing one of the type.
  AlarmLinkTypeConfig* AddTypeConfig(int type);
  // Every policy (or action) naming the camera goes, from every type: a deleted camera
  // leaves no link behind.
  void RemoveCameraPolicies(const std::string& cameraId);
  void RemoveCameraActions(const std::string& cameraId);

  const std::map<uint8_t, std::unique_ptr<AlarmLinkTypeConfig>>& TypeConfigs() const { return types_; }
  bool SameContent(const AlarmLinkDevice& other) const;

 private:
  std::string key_;
  std::map<uint8_t, std::unique_ptr<AlarmLinkTypeConfig>> types_;
};

}  // namespace tavix
