/*
 * Holds which alarms are armed in three maps (plans by alarm type, records by device id, week
 * plans by alarm id) and moves them to and from an XML file. Load parses the file and hands the
 * document to ReadDocument, which fills the maps; Save has WriteDocument build a fresh document
 * and writes that out. Both document steps rely on the same element and attribute names, so they
 * must change together. The outcome of the last Load also decides whether Save may write.
 */
#include "config/CAlarmEnableConfig.h"

#include "config/AlarmTypes.h"
#include "config/internal/XmlStoreIo.h"
#include "platform/Log.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

// The position is also the index into the day arrays: name 0, Sunday, is day 1 of GetTypeDay and
// SetTypeDay.
constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

bool FitsId(const std::string& id) { return !id.empty() && Utf8Length(id) <= kAlarmEnableIdMax; }

}  // namespace

int CAlarmEnableConfig::Load(const std::string& path) {
  if (path.empty()) return kXmlNoPath;
  tinyxml2::XMLDocument doc;
  const XmlFileStatus status = ReadXmlStoreFile(ResolveStorePath(path), doc);
  // Set anew by each call that has a path, so a later load that finds no file lifts the block on
  // Save.
  loadFailed_ = status == XmlFileStatus::Unreadable;
  if (status != XmlFileStatus::Ok) return kXmlFileFailed;
  return ReadDocument(doc);
}

int CAlarmEnableConfig::ReadDocument(const tinyxml2::XMLDocument& doc) {
  // Type plans are not cleared, because a type element without "enable" keeps the plan it had. The
  // clearing comes before the root check, so even a document without "AlarmEnable" empties these
  // two maps.
  devices_.clear();
  weekPlans_.clear();
  const tinyxml2::XMLElement* root = doc.FirstChildElement("AlarmEnable");
  if (!root) return kXmlNoRoot;
  const tinyxml2::XMLElement* byType = root->FirstChildElement("ByType");
  if (!byType) return -202;
  for (int type : kAlarmTypeWriteOrder) {
    const tinyxml2::XMLElement* element = byType->FirstChildElement(AlarmTypeElementName(type));
    if (!element) {
      // An absent type gets a default plan, which counts as a plan from then on: GetTypeDay no
      // longer answers -1 for it and the next Save writes its element.
      typePlans_[type] = AlarmTypePlan{};
      continue;
    }
    AlarmTypePlan plan;
    if (!ReadIntAttribute(element, "enable", plan.enable)) continue;  // plan left as it was
    for (int d = 0; d < 7; ++d) plan.day[static_cast<size_t>(d)] = IntAttributeOr0(element, kDayNames[d]);
    typePlans_[type] = plan;
  }

  const tinyxml2::XMLElement* byDevice = root->FirstChildElement("ByDevice");
  if (!byDevice) return -203;
  for (const tinyxml2::XMLElement* dev = byDevice->FirstChildElement("Device"); dev;
       dev = dev->NextSiblingElement("Device")) {
    std::string id, outside;
    int32_t disk = 0;
    if (!ReadTextAttribute(dev, "id", id)) return -402;
    if (!ReadIntAttribute(dev, "harddisk", disk)) return -401;
    if (!ReadTextAttribute(dev, "outside", outside)) return -402;
    // Of two "Device" elements with one id the later replaces the earlier whole. The record is in
    // the map before its channels are read, so a -401 below leaves it there partly filled.
    AlarmEnableDevice* record = AddDevice(id);
    if (!record) return -402;  // an id the record cannot hold
    record->SetDiskArmed(static_cast<uint8_t>(disk));
    // Character i arms input i, and anything but '0' counts as armed: "0101" arms inputs 1 and 3.
    // Characters past the 256th are ignored.
    for (size_t i = 0; i < outside.size() && i < 256; ++i) {
      record->SetInputArmed(static_cast<int>(i), outside[i] != '0' ? 1 : 0);
    }
    for (const tinyxml2::XMLElement* ch = dev->FirstChildElement("Channel"); ch;
         ch = ch->NextSiblingElement("Channel")) {
      int32_t num = 0, motion = 0, lost = 0, cover = 0, ivs = 0;
      if (!ReadIntAttribute(ch, "num", num) || !ReadIntAttribute(ch, "motion", motion) ||
          !ReadIntAttribute(ch, "lost", lost) || !ReadIntAttribute(ch, "cover", cover) ||
          !ReadIntAttribute(ch, "ivs", ivs)) {
        return -401;
      }
      // Save writes channel index + 1, so only 1..256 name a channel; any other number
      // would land on an unrelated channel when taken by its low byte.
      if (num < 1 || num > 256) {
        TAVIX_LOG_WARN("AlarmEnable: device " + id + " channel num " + std::to_string(num) + " refused");
        continue;
      }
      AlarmChannelFlags& flags = record->Channel(num - 1);
      flags.motion = static_cast<uint8_t>(motion);
      flags.lost = static_cast<uint8_t>(lost);
      flags.cover = static_cast<uint8_t>(cover);
      flags.ivs = static_cast<uint8_t>(ivs);
    }
  }

  const tinyxml2::XMLElement* byWeek = root->FirstChildElement("ByWeekInfoExt");
  if (!byWeek) return kXmlOk;
  for (const tinyxml2::XMLElement* week = byWeek->FirstChildElement("WeekInfoExt"); week;
       week = week->NextSiblingElement("WeekInfoExt")) {
    AlarmWeekInfoExt info;
    if (!ReadTextAttribute(week, "AlarmId", info.alarmId)) return -402;
    for (int d = 0; d < 7; ++d) {
      if (!ReadIntAttribute(week, kDayNames[d], info.day[static_cast<size_t>(d)])) return -401;
    }
    // Cut before it serves as the key, so key and stored id agree. Ids that differ only after the
    // cut share one entry, and the later one wins.
    info.alarmId = Utf8TruncateChars(info.alarmId, kAlarmEnableIdMax);
    weekPlans_[info.alarmId] = info;
  }
  return kXmlOk;
}

int CAlarmEnableConfig::Save(const std::string& path) const {
  if (path.empty()) return kXmlNoPath;
  // After such a load the store does not reflect the file, and writing would replace content that
  // was never read.
  if (loadFailed_) return kXmlLoadFailed;
  tinyxml2::XMLDocument doc;
  WriteDocument(doc);
  return WriteXmlStoreFile(ResolveStorePath(path), doc) ? kXmlOk : kXmlFileFailed;
}

void CAlarmEnableConfig::WriteDocument(tinyxml2::XMLDocument& doc) const {
  StartXmlStoreDocument(doc, false);
  tinyxml2::XMLElement* root = doc.NewElement("AlarmEnable");
  doc.InsertEndChild(root);
  tinyxml2::XMLElement* byType = root->InsertNewChildElement("ByType");
  for (int type : kAlarmTypeWriteOrder) {
    auto it = typePlans_.find(type);
    if (it == typePlans_.end()) continue;
    tinyxml2::XMLElement* element = byType->InsertNewChildElement(AlarmTypeElementName(type));
    element->SetAttribute("enable", it->second.enable);
    for (int d = 0; d < 7; ++d) {
      element->SetAttribute(kDayNames[d], static_cast<unsigned>(it->second.day[static_cast<size_t>(d)]));
    }
  }
  tinyxml2::XMLElement* byDevice = root->InsertNewChildElement("ByDevice");
  for (const auto& [key, dev] : devices_) {
    tinyxml2::XMLElement* element = byDevice->InsertNewChildElement("Device");
    element->SetAttribute("id", dev->Id().c_str());
    element->SetAttribute("harddisk", static_cast<int>(dev->DiskArmed()));
    // The text ends at the highest armed input: with inputs 0 and 3 armed it is "1001". With none
    // armed highest stays -1, the second loop adds nothing and "0" is written instead of an empty
    // attribute.
    int highest = -1;
    for (int i = 0; i < 256; ++i) {
      if (dev->InputArmed(i)) highest = i;
    }
    std::string outside;
    for (int i = 0; i <= highest; ++i) outside += dev->InputArmed(i) ? '1' : '0';
    if (outside.empty()) outside = "0";
    element->SetAttribute("outside", outside.c_str());
    for (int i = 0; i < 256; ++i) {
      const AlarmChannelFlags& flags = dev->Channel(i);
      if (!flags.AnySet()) continue;
      tinyxml2::XMLElement* ch = element->InsertNewChildElement("Channel");
      ch->SetAttribute("num", i + 1);
      ch->SetAttribute("motion", static_cast<int>(flags.motion));
      ch->SetAttribute("lost", static_cast<int>(flags.lost));
      ch->SetAttribute("cover", static_cast<int>(flags.cover));
      ch->SetAttribute("ivs", static_cast<int>(flags.ivs));
    }
  }
  tinyxml2::XMLElement* byWeek = root->InsertNewChildElement("ByWeekInfoExt");
  for (const auto& [key, info] : weekPlans_) {
    tinyxml2::XMLElement* element = byWeek->InsertNewChildElement("WeekInfoExt");
    // The id comes from the entry, not the map key. WeekPlans hands out the map for changes, so
    // whoever adds an entry must keep the two equal, or a load files it under another key.
    element->SetAttribute("AlarmId", info.alarmId.c_str());
    for (int d = 0; d < 7; ++d) {
      element->SetAttribute(kDayNames[d], static_cast<unsigned>(info.day[static_cast<size_t>(d)]));
    }
  }
}

uint8_t CAlarmEnableConfig::IsTypeEnabled(int type) const {
  auto it = typePlans_.find(type);
  return it == typePlans_.end() ? 0 : static_cast<uint8_t>(it->second.enable);
}

void CAlarmEnableConfig::SetTypeEnabled(int type, uint8_t flag) {
  auto it = typePlans_.find(type);
  if (it == typePlans_.end()) {
    typePlans_[type] = AlarmTypePlan{flag, {}};
  } else {
    it->second.enable = flag;
  }
}

int CAlarmEnableConfig::GetTypeDay(int type, int day, int& value) const {
  // Checked before the lookup, so a bad day gives -2 even for a type without a plan. On either
  // error value is left untouched.
  if (day < 1 || day > 7) return -2;
  auto it = typePlans_.find(type);
  if (it == typePlans_.end()) return -1;
  value = it->second.day[static_cast<size_t>(day - 1)];
  return 0;
}

void CAlarmEnableConfig::SetTypeDay(int type, int value, int day) {
  if (day < 1 || day > 7) return;
  // An unknown type gets a default plan here, so setting one day also makes its other days
  // readable as set.
  typePlans_[type].day[static_cast<size_t>(day - 1)] = value;
}

AlarmEnableDevice* CAlarmEnableConfig::FindDevice(const std::string& id) {
  auto it = devices_.find(id);
  return it == devices_.end() ? nullptr : it->second.get();
}

const AlarmEnableDevice* CAlarmEnableConfig::FindDevice(const std::string& id) const {
  auto it = devices_.find(id);
  return it == devices_.end() ? nullptr : it->second.get();
}

AlarmEnableDevice* CAlarmEnableConfig::AddDevice(const std::string& id) {
  if (!FitsId(id)) return nullptr;
  auto record = std::make_unique<AlarmEnableDevice>(id);
  // Taken before the move empties record. The assignment below destroys any earlier record of this
  // id, so pointers to that one must no longer be used.
  AlarmEnableDevice* raw = record.get();
  devices_[id] = std::move(record);
  return raw;
}

int CAlarmEnableConfig::RemoveDevice(const std::string& id) { return devices_.erase(id) ? 0 : -1; }

int CAlarmEnableConfig::CopyFrom(const CAlarmEnableConfig* source) {
  if (!source) return -1;
  // Without this a copy onto itself would clear the devices it is about to read.
  if (source == this) return 0;
  typePlans_ = source->typePlans_;
  devices_.clear();
  // loadFailed_ is not copied, so Save here still depends on this object's own last load.
  for (const auto& [key, dev] : source->devices_) devices_[key] = std::make_unique<AlarmEnableDevice>(*dev);
  weekPlans_ = source->weekPlans_;
  return 0;
}

}  // namespace tavix
