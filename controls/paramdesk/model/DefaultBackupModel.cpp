/*
 * Decides which restore sections the page offers, turns the checked boxes into a restore mask, and
 * writes and reads the configuration file's text. Evaluate condenses the facts of a show into
 * Capabilities; ApplyCapabilities and OnClick then use them to keep the Boxes consistent, and
 * RestoreMask reads the result. The file half rests on kExportList: FileText and ReadFile build
 * the same keys from a page's position in it, so reordering the list makes existing files
 * unreadable.
 */
#include "controls/paramdesk/model/DefaultBackupModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/paramdesk/model/ProfileChunks.h"
#include "platform/ProfileIni.h"

namespace tavix::paramdesk::backup {

namespace {

constexpr int Box(Section section) { return 1 + section; }

}  // namespace

Capabilities Evaluate(const ShowFacts& facts) {
  Capabilities caps;
  const auto& v = facts.version;
  caps.deviceType = facts.versionRead ? v[kVersionDeviceType] : kUnknownDeviceType;
  caps.defaultVisible = facts.versionRead;
  caps.visible.fill(true);
  caps.visible[Box(kDisplay)] = !facts.nve;
  caps.visible[Box(kPtz)] = caps.deviceType != kTypeNoPtz;

  const bool serial = facts.serialSwitch && facts.versionRead && v[kVersionSerialPorts] > 0;
  caps.barred[Box(kDetect)] = !facts.detectSwitch;
  caps.barred[Box(kEncode)] = !facts.encodeSwitch || caps.deviceType == kTypeNoEncodeRestore;
  // Without an identity record these four sections stay unbarred, since zeroed version bytes would
  // otherwise read as no serial ports and no alarms. Detect and encode follow their host switches
  // either way.
  if (facts.versionRead) {
    caps.barred[Box(kSerial)] = !serial;
    caps.barred[Box(kDisplay)] = !facts.displaySwitch;
    caps.barred[Box(kPtz)] = (facts.functions[kFunctionNoPtzRestore] & 1) != 0;
    caps.barred[Box(kAlarm)] = v[kVersionAlarmIn] == 0 && v[kVersionAlarmOut] == 0;
  }
  caps.deviceSide = facts.functions[kFunctionDeviceSide] != 0;
  caps.perChannel = facts.functions[kFunctionPerChannel] != 0 && facts.rawChannels > 16;
  return caps;
}

void ApplyCapabilities(const Capabilities& caps, Boxes& boxes) {
  boxes.visible = caps.visible;
  const bool all = boxes.checked[0];
  boxes.enabled[0] = true;
  for (int i = 1; i < kBoxes; ++i) {
    // Under "Select all" a barred section is checked too if it is visible, and every section box
    // is locked.
    if (all) {
      boxes.checked[i] = boxes.visible[i];
      boxes.enabled[i] = false;
      continue;
    }
    boxes.enabled[i] = !caps.barred[i];
    if (caps.barred[i] || !boxes.visible[i]) boxes.checked[i] = false;
  }
  // Comes after the loop so that it also overrides "Select all"; the mask is still kRestoreAll in
  // that case.
  if (caps.deviceType == kTypeNoEncodeRestore) boxes.checked[Box(kEncode)] = false;
}

void OnClick(const Capabilities& caps, int index, Boxes& boxes) {
  // A click on a section leaves the other boxes alone. Clearing "Select all" unchecks every
  // section instead of bringing back the earlier choice.
  if (index == 0) {
    for (int i = 1; i < kBoxes; ++i) {
      if (boxes.checked[0]) {
        boxes.checked[i] = boxes.visible[i];
        boxes.enabled[i] = false;
      } else {
        boxes.checked[i] = false;
        boxes.enabled[i] = !caps.barred[i];
      }
    }
  }
  if (caps.deviceType == kTypeNoEncodeRestore) boxes.checked[Box(kEncode)] = false;
}

bool DefaultEnabled(const Boxes& boxes) {
  return std::any_of(boxes.checked.begin(), boxes.checked.end(), [](bool b) { return b; });
}

uint32_t RestoreMask(const Boxes& boxes) {
  if (boxes.checked[0]) return kRestoreAll;
  uint32_t mask = 0;
  for (int s = 0; s < kSections; ++s) {
    // General (0) and Network (4) checked give 0x11.
    if (boxes.checked[1 + s]) mask |= 1u << s;
  }
  return mask;
}

std::vector<Prefetch> PrefetchList(bool perChannel, int channels) {
  std::vector<Prefetch> list;
  const int kChannels = std::clamp(channels, 0, 32);
  for (int32_t page : kExportList) {
    const bool alarmPart = page >= 79 && page <= 84;
    if (!perChannel) {
      if (!alarmPart) list.push_back({page, -1, nullptr});
      continue;
    }
    // These pages are fetched once per channel; -1 elsewhere stands for a get without a channel.
    if (page == 19 || page == 22 || page == 60 || page == 62) {
      for (int c = 0; c < kChannels; ++c) list.push_back({page, c, nullptr});
    } else if (page == 42) {
      for (int c = 0; c < kChannels; ++c) {
        list.push_back({page, c, "FACE_ALARM"});
        list.push_back({page, c, "FACE_MOTION"});
      }
      // Asked once, on channel 0, so two channels give five gets for page 42.
      list.push_back({page, 0, "FACE_ERR"});
    } else if (alarmPart && page != 82) {
      continue;  // filled by the alarm parts above
    } else {
      list.push_back({page, -1, nullptr});  // 31 too: the record the schedule page reads
    }
  }
  return list;
}

std::string BaseKey(int position, const std::string& cfg, int32_t pageCommand) {
  char key[96];
  // snprintf cuts a key longer than 95 bytes, so a very long cfg would lose the page command at
  // the end.
  std::snprintf(key, sizeof key, "%02d%s_%02d", position, cfg.c_str(), static_cast<int>(pageCommand));
  return key;
}

std::string FileText(const std::vector<FileRecord>& records) {
  std::string text = std::string("[") + kSection + "]\n";
  for (size_t i = 0; i < kExportList.size(); ++i) {
    const int32_t page = kExportList[i];
    auto it = std::find_if(records.begin(), records.end(), [page](const FileRecord& r) { return r.pageCommand == page; });
    // A skipped record leaves a gap in the numbering: page 26 is always "12Cfg_26", whatever
    // precedes it.
    if (it == records.end() || it->bytes.empty()) continue;
    AppendProfileChunks(text, BaseKey(static_cast<int>(i) + 1, kFixedCfg, page), it->bytes.data(), it->bytes.size());
  }
  return text;
}

std::vector<FileRecord> ImportPlan::ToSend() const {
  std::vector<FileRecord> send;
  for (const FileRecord& r : records) {
    if (r.pageCommand != kPageSystem && r.pageCommand != kPageNetwork) send.push_back(r);
  }
  return send;
}

ImportPlan ReadFile(const platform::ProfileText& file, const std::string& translatedCfg, const CachedSize& cachedSize,
                    const SameDevice& sameDevice) {
  ImportPlan plan;
  bool systemMatched = false;
  for (size_t i = 0; i < kExportList.size(); ++i) {
    const int32_t page = kExportList[i];
    // The cached size fixes how many bytes are expected; without a callback every entry is skipped
    // and the plan ends Refused.
    const size_t size = cachedSize ? cachedSize(page) : 0;
    if (size == 0) continue;
    std::vector<uint8_t> bytes(size, 0);
    const int position = static_cast<int>(i) + 1;
    bool read = ReadProfileChunks(file, kSection, BaseKey(position, kFixedCfg, page), bytes.data(), size);
    if (!read && !translatedCfg.empty() && translatedCfg != kFixedCfg) {
      // Zeroed again so that nothing a failed first attempt may have written mixes with the
      // second.
      std::fill(bytes.begin(), bytes.end(), 0);
      read = ReadProfileChunks(file, kSection, BaseKey(position, translatedCfg, page), bytes.data(), size);
    }
    if (!read) continue;
    if (page == kPageSystem) {
      // The system page is first in kExportList, so a foreign file is refused before any other
      // record is read. A missing callback refuses as well.
      if (!sameDevice || !sameDevice(bytes)) {
        plan.records.clear();
        return plan;  // another device's file: nothing of it is used
      }
      systemMatched = true;
    }
    plan.records.push_back({page, std::move(bytes)});
  }
  // Reached when the system record is not cached or could not be read: the other records are
  // dropped, and outcome keeps its default, Refused.
  if (!systemMatched) {
    plan.records.clear();
    return plan;
  }
  plan.outcome = ReadOutcome::Read;
  return plan;
}

}  // namespace tavix::paramdesk::backup
