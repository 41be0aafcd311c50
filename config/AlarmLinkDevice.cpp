/*
 * Maps each alarm type of one source to a reaction object it owns, hands out plain pointers into
 * that map for editing, and passes camera removals on to every reaction.
 */
#include "config/AlarmLinkDevice.h"

namespace tavix {

AlarmLinkDevice::AlarmLinkDevice(const AlarmLinkDevice& other) : key_(other.key_) {
  // The map holds unique_ptr, so each reaction is cloned; later edits to one device do not reach
  // the other.
  for (const auto& [type, config] : other.types_) types_[type] = std::make_unique<AlarmLinkTypeConfig>(*config);
}

AlarmLinkTypeConfig* AlarmLinkDevice::GetTypeConfig(int type) {
  auto it = types_.find(static_cast<uint8_t>(type));
  return it == types_.end() ? nullptr : it->second.get();
}

const AlarmLinkTypeConfig* AlarmLinkDevice::GetTypeConfig(int type) const {
  auto it = types_.find(static_cast<uint8_t>(type));
  return it == types_.end() ? nullptr : it->second.get();
}

AlarmLinkTypeConfig* AlarmLinkDevice::AddTypeConfig(int type) {
  auto config = std::make_unique<AlarmLinkTypeConfig>(static_cast<uint8_t>(type));
  AlarmLinkTypeConfig* raw = config.get();
  // Replacing an entry destroys the old reaction, so pointers obtained earlier for this type
  // become invalid.
  types_[static_cast<uint8_t>(type)] = std::move(config);
  return raw;
}

void AlarmLinkDevice::RemoveCameraPolicies(const std::string& cameraId) {
  for (auto& [type, config] : types_) config->RemoveAllCameraPolicies(cameraId);
}

void AlarmLinkDevice::RemoveCameraActions(const std::string& cameraId) {
  for (auto& [type, config] : types_) config->RemoveAllCameraActions(cameraId);
}

bool AlarmLinkDevice::SameContent(const AlarmLinkDevice& other) const {
  // With equal sizes, finding each of our types in the other also rules out extra types there.
  if (key_ != other.key_ || types_.size() != other.types_.size()) return false;
  for (const auto& [type, config] : types_) {
    const AlarmLinkTypeConfig* mine = other.GetTypeConfig(type);
    if (!mine || !config->SameContent(*mine)) return false;
  }
  return true;
}

}  // namespace tavix
