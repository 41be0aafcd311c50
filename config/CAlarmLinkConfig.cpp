/*
 * Stores how alarm sources react: a map from key to device, each device with a config per alarm
 * type, and each config with its camera policies and actions. Load parses the file and
 * ReadDocument rebuilds that tree from the outside in; WriteDocument walks the same tree back into
 * elements for Save. Policies and actions share one entry type but use its fields differently, so
 * reading and writing must keep the same mapping. Removals by camera run over the whole map and
 * leave the work to the devices.
 */
#include "config/CAlarmLinkConfig.h"

#include "config/AlarmTypes.h"
#include "config/internal/XmlStoreIo.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

// An empty id passes this test: a policy or action may carry an empty camera id, while AddDevice
// turns away an empty key itself.
bool FitsLinkId(const std::string& id) { return Utf8Length(id) <= kAlarmLinkIdMax; }

}  // namespace

int CAlarmLinkConfig::Load(const std::string& path) {
  if (path.empty()) return kXmlNoPath;
  tinyxml2::XMLDocument doc;
  const XmlFileStatus status = ReadXmlStoreFile(ResolveStorePath(path), doc);
  loadFailed_ = status == XmlFileStatus::Unreadable;
  if (status != XmlFileStatus::Ok) return kXmlFileFailed;
  return ReadDocument(doc);
}

int CAlarmLinkConfig::ReadDocument(const tinyxml2::XMLDocument& doc) {
  // The old content goes before the root is checked, so a document without "AlarmLink" leaves the
  // store empty.
  devices_.clear();
  const tinyxml2::XMLElement* root = doc.FirstChildElement("AlarmLink");
  if (!root) return kXmlNoRoot;
  for (const tinyxml2::XMLElement* dev = root->FirstChildElement("AlarmDevice"); dev;
       dev = dev->NextSiblingElement("AlarmDevice")) {
    std::string key;
    if (!ReadTextAttribute(dev, "id", key)) return -402;
    // The device enters the map before its content is read, so an error further down keeps it with
    // the types and entries read so far. A second element with the same id starts it afresh.
    AlarmLinkDevice* device = AddDevice(key);
    if (!device) return -402;
    for (int type : kAlarmTypeWriteOrder) {
      const tinyxml2::XMLElement* element = dev->FirstChildElement(AlarmTypeElementName(type));
      if (!element) continue;
      int32_t resume = 0, notice = 0, view = 0, pop = 0;
      if (!ReadIntAttribute(element, "resumeTask", resume) || !ReadIntAttribute(element, "notice", notice) ||
          !ReadIntAttribute(element, "view", view)) {
        return -401;
      }
      // The result is ignored on purpose of the format: "popVideo" is optional, unlike the three
      // flags above.
      ReadIntAttribute(element, "popVideo", pop);
      AlarmLinkTypeConfig* config = device->AddTypeConfig(type);
      config->resumeTask = static_cast<uint8_t>(resume);
      config->notice = static_cast<uint8_t>(notice);
      config->view = static_cast<uint8_t>(view);
      config->popVideo = static_cast<uint8_t>(pop);
      std::string sound;
      // A missing sound file is fine, and one longer than 255 characters is not taken over;
      // neither stops the load.
      if (ReadTextAttribute(element, "soundFile", sound)) config->SetSoundFile(sound);
      for (const tinyxml2::XMLElement* p = element->FirstChildElement("Policy"); p;
           p = p->NextSiblingElement("Policy")) {
        AlarmLinkEntry entry = AlarmLinkEntry::NewPolicy();
        int32_t window = 0, preset = 0, stay = 0;
        // The length is tested here because the result of AddPolicy is not looked at below: a
        // camera id that is too long ends the load instead of dropping one policy.
        if (!ReadTextAttribute(p, "cameraId", entry.cameraId) || !FitsLinkId(entry.cameraId)) return -402;
        if (!ReadIntAttribute(p, "window", window)) return -401;
        if (!ReadIntAttribute(p, "prePoint", preset)) return -401;
        ReadIntAttribute(p, "action", entry.policyAction);
        if (!ReadIntAttribute(p, "stay", stay)) return -401;
        // In a policy second is the window and first the preset, so window="3" prePoint="5" gives
        // second 3 and first 5. Both keep 8 bits and stay keeps 16, so a stay of 70000 would
        // become 4464.
        entry.second = static_cast<uint8_t>(window);
        entry.first = static_cast<uint8_t>(preset);
        entry.stay = static_cast<uint16_t>(stay);
        config->AddPolicy(entry);
      }
      for (const tinyxml2::XMLElement* a = element->FirstChildElement("Action"); a;
           a = a->NextSiblingElement("Action")) {
        AlarmLinkEntry entry = AlarmLinkEntry::NewAction();
        int32_t automatic = 0, action = 0, stay = 0;
        if (!ReadTextAttribute(a, "cameraId", entry.cameraId) || !FitsLinkId(entry.cameraId)) return -402;
        if (!ReadIntAttribute(a, "auto", automatic)) return -401;
        if (!ReadIntAttribute(a, "action", action)) return -401;
        if (!ReadIntAttribute(a, "stay", stay)) return -401;
        // In an action first is the action and second the auto flag; WriteDocument has to undo
        // exactly this.
        entry.first = static_cast<uint8_t>(action);
        entry.second = static_cast<uint8_t>(automatic);
        entry.stay = static_cast<uint16_t>(stay);
        config->AddAction(entry);
      }
    }
  }
  return kXmlOk;
}

int CAlarmLinkConfig::Save(const std::string& path) const {
  if (path.empty()) return kXmlNoPath;
  // Tested before anything is built, so a refused save does not touch the file.
  if (loadFailed_) return kXmlLoadFailed;
  tinyxml2::XMLDocument doc;
  WriteDocument(doc);
  return WriteXmlStoreFile(ResolveStorePath(path), doc) ? kXmlOk : kXmlFileFailed;
}

void CAlarmLinkConfig::WriteDocument(tinyxml2::XMLDocument& doc) const {
  StartXmlStoreDocument(doc, false);
  tinyxml2::XMLElement* root = doc.NewElement("AlarmLink");
  doc.InsertEndChild(root);
  for (const auto& [key, device] : devices_) {
    tinyxml2::XMLElement* dev = root->InsertNewChildElement("AlarmDevice");
    dev->SetAttribute("id", device->Key().c_str());
    for (int type : kAlarmTypeWriteOrder) {
      // A type without a config gets no element, and a load then creates none for it, so "no
      // config" survives the round trip.
      const AlarmLinkTypeConfig* config = device->GetTypeConfig(type);
      if (!config) continue;
      tinyxml2::XMLElement* element = dev->InsertNewChildElement(AlarmTypeElementName(type));
      element->SetAttribute("resumeTask", static_cast<int>(config->resumeTask));
      element->SetAttribute("notice", static_cast<int>(config->notice));
      element->SetAttribute("view", static_cast<int>(config->view));
      element->SetAttribute("popVideo", static_cast<int>(config->popVideo));
      // Left out when empty, which the load accepts.
      if (!config->SoundFile().empty()) element->SetAttribute("soundFile", config->SoundFile().c_str());
      for (const AlarmLinkEntry& policy : config->Policies()) {
        tinyxml2::XMLElement* p = element->InsertNewChildElement("Policy");
        p->SetAttribute("cameraId", policy.cameraId.c_str());
        p->SetAttribute("window", static_cast<int>(policy.second));
        p->SetAttribute("prePoint", static_cast<int>(policy.first));
        p->SetAttribute("action", policy.policyAction);
        p->SetAttribute("stay", static_cast<int>(policy.stay));
      }
      for (const AlarmLinkEntry& action : config->Actions()) {
        tinyxml2::XMLElement* a = element->InsertNewChildElement("Action");
        a->SetAttribute("cameraId", action.cameraId.c_str());
        a->SetAttribute("action", static_cast<int>(action.first));
        a->SetAttribute("auto", static_cast<int>(action.second));
        a->SetAttribute("stay", static_cast<int>(action.stay));
      }
    }
  }
}

AlarmLinkDevice* CAlarmLinkConfig::FindDevice(const std::string& key) {
  auto it = devices_.find(key);
  return it == devices_.end() ? nullptr : it->second.get();
}

AlarmLinkDevice* CAlarmLinkConfig::AddDevice(const std::string& key) {
  if (key.empty() || !FitsLinkId(key)) return nullptr;
  auto device = std::make_unique<AlarmLinkDevice>(key);
  AlarmLinkDevice* raw = device.get();
  // Replacing an entry destroys the earlier device with its configs, and pointers from FindDevice
  // or AddDevice to it end there.
  devices_[key] = std::move(device);
  return raw;
}

int CAlarmLinkConfig::RemoveDevice(const std::string& key) { return devices_.erase(key) ? 0 : -1; }

int CAlarmLinkConfig::CopyFrom(const CAlarmLinkConfig* source) {
  if (!source) return -1;
  // The source would otherwise be emptied by the clear below before it is copied.
  if (source == this) return 0;
  devices_.clear();
  for (const auto& [key, device] : source->devices_) devices_[key] = std::make_unique<AlarmLinkDevice>(*device);
  return 0;
}

int CAlarmLinkConfig::RemoveCameraPolicies(const std::string& cameraId) {
  // What each device reports is not passed on, so 0 does not tell whether a policy was removed.
  for (auto& [key, device] : devices_) device->RemoveCameraPolicies(cameraId);
  return 0;
}

int CAlarmLinkConfig::RemoveCameraActions(const std::string& cameraId) {
  for (auto& [key, device] : devices_) device->RemoveCameraActions(cameraId);
  return 0;
}

bool CAlarmLinkConfig::SameContent(const CAlarmLinkConfig& other) const {
  // Equal sizes make the one-way search below enough: without this test a store with device A
  // would equal one with A and B, since B is never looked up.
  if (devices_.size() != other.devices_.size()) return false;
  for (const auto& [key, device] : devices_) {
    auto it = other.devices_.find(key);
    if (it == other.devices_.end() || !device->SameContent(*it->second)) return false;
  }
  return true;
}

}  // namespace tavix
