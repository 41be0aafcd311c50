/*
 * Holds the output entries in a map keyed by window index and carries them between memory and XML.
 * Load empties the map, reads the file and hands the parsed document to ReadDocument; Save has
 * WriteDocument build a document and then writes it out. Both directions pass the decode channels
 * through ClaimDecodeChannel with a fresh table, so of two areas naming one channel the earlier
 * keeps it. The outcome of the last Load decides whether Save may write. Methods that touch the
 * entries take the lock themselves, so it is not held across a whole load or save.
 */
#include "config/CVdcOutputConfig.h"

#include <array>

#include "config/internal/XmlStoreIo.h"
#include "ui/base/CScopedLock.h"

namespace tavix {
namespace {

// A decode channel an area may use: 0..95 and not yet taken by an earlier area; -1 otherwise.
int32_t ClaimDecodeChannel(int32_t value, std::array<bool, kVdcDecodeChannels>& used) {
  // The range test must come first, since the value then indexes the table. With an empty table, 7
  // gives 7 the first time and -1 the second; 96 gives -1 and marks nothing.
  if (value < 0 || value >= kVdcDecodeChannels) return -1;
  if (used[static_cast<size_t>(value)]) return -1;
  used[static_cast<size_t>(value)] = true;
  return value;
}

}  // namespace

CVdcOutputConfig::CVdcOutputConfig() { lock_.Init(); }

int CVdcOutputConfig::Load(const std::string& path) {
  if (!path.empty()) path_ = path;
  if (path_.empty()) return -1;
  // Emptied before the read, so each early return below leaves no old entries behind.
  Clear();
  tinyxml2::XMLDocument doc;
  XmlFileStatus status = ReadXmlStoreFile(ResolveStorePath(path_), doc);
  {
    // The guard ends with this block, before ReadDocument takes the lock again.
    CScopedLock guard(lock_);
    // Only an unreadable file blocks later saves; a malformed one also makes Load return -1 but
    // leaves Save allowed.
    loadFailed_ = status == XmlFileStatus::Unreadable;
  }
  if (status == XmlFileStatus::Unreadable || status == XmlFileStatus::Malformed) return -1;
  if (status != XmlFileStatus::Ok) return 0;
  return ReadDocument(doc);
}

int CVdcOutputConfig::ReadDocument(const tinyxml2::XMLDocument& doc) {
  CScopedLock guard(lock_);
  entries_.clear();
  std::array<bool, kVdcDecodeChannels> used{};
  for (const tinyxml2::XMLElement* root = doc.FirstChildElement("VDCConfig"); root;
       root = root->NextSiblingElement("VDCConfig")) {
    int32_t count = 0;
    // Without the attribute the count keeps its earlier value, because Clear does not reset it.
    if (ReadIntAttribute(root, "OutPutCount", count)) outputCount_ = count;
    for (const tinyxml2::XMLElement* vdc = root->FirstChildElement("VDC"); vdc; vdc = vdc->NextSiblingElement("VDC")) {
      VdcOutputEntry entry;
      int32_t vga = entry.vgaOutputPc;
      ReadIntAttribute(vdc, "WndIndex", entry.windowIndex);
      ReadIntAttribute(vdc, "WndType", entry.windowType);
      ReadIntAttribute(vdc, "AreaType", entry.areaType);
      ReadIntAttribute(vdc, "OutPutPC", entry.outputPc);
      // The member is a single byte, so the number is read into a wider variable and then
      // narrowed.
      if (ReadIntAttribute(vdc, "OutPutVGA_PC", vga)) entry.vgaOutputPc = static_cast<int8_t>(vga);
      ReadIntAttribute(vdc, "StreamMode", entry.streamMode);
      ReadIntAttribute(vdc, "Top", entry.top);
      ReadIntAttribute(vdc, "Left", entry.left);
      ReadIntAttribute(vdc, "Right", entry.right);
      ReadIntAttribute(vdc, "Bottom", entry.bottom);
      ReadIntAttribute(vdc, "Brightness", entry.brightness);
      ReadIntAttribute(vdc, "DisplayChannel", entry.displayChannel);
      const int areas = entry.AreaCount();
      for (const tinyxml2::XMLElement* dc = vdc->FirstChildElement("DecodeChannel"); dc;
           dc = dc->NextSiblingElement("DecodeChannel")) {
        const int sn = IntAttributeOr0(dc, "SN");
        // Skipped before claiming, so an element for an area the entry lacks takes no channel from
        // later areas.
        if (sn < 0 || sn >= areas) continue;
        int32_t value = 0;
        if (ReadIntAttribute(dc, "DecodeChannelIndex", value)) {
          entry.decodeChannel[static_cast<size_t>(sn)] = ClaimDecodeChannel(value, used);
        }
      }
      // When a window index occurs twice, the later element replaces the earlier one.
      entries_[entry.windowIndex] = entry;
    }
  }
  return 0;
}

int CVdcOutputConfig::Save(const std::string& path) {
  // Unlike in Load, a path given here serves this one call and does not become the stored path.
  const std::string target = path.empty() ? path_ : path;
  if (target.empty()) return -2;
  {
    CScopedLock guard(lock_);
    if (loadFailed_) return kXmlLoadFailed;
  }
  tinyxml2::XMLDocument doc;
  WriteDocument(doc);
  return WriteXmlStoreFile(ResolveStorePath(target), doc) ? 0 : kXmlFileFailed;
}

void CVdcOutputConfig::WriteDocument(tinyxml2::XMLDocument& doc) {
  StartXmlStoreDocument(doc, true);
  tinyxml2::XMLElement* root = doc.NewElement("VDCConfig");
  doc.InsertEndChild(root);
  root->SetAttribute("OutPutCount", outputCount_);
  CScopedLock guard(lock_);
  std::array<bool, kVdcDecodeChannels> used{};
  for (auto& [index, entry] : entries_) {
    tinyxml2::XMLElement* vdc = root->InsertNewChildElement("VDC");
    vdc->SetAttribute("WndIndex", entry.windowIndex);
    vdc->SetAttribute("AreaType", entry.areaType);
    vdc->SetAttribute("OutPutPC", entry.outputPc);
    vdc->SetAttribute("OutPutVGA_PC", static_cast<int>(entry.vgaOutputPc));
    vdc->SetAttribute("Bottom", entry.bottom);
    vdc->SetAttribute("Brightness", entry.brightness);
    vdc->SetAttribute("DisplayChannel", entry.displayChannel);
    vdc->SetAttribute("Left", entry.left);
    vdc->SetAttribute("WndType", entry.windowType);
    vdc->SetAttribute("Right", entry.right);
    vdc->SetAttribute("StreamMode", entry.streamMode);
    vdc->SetAttribute("Top", entry.top);
    for (int area = 0; area < entry.AreaCount(); ++area) {
      int32_t& channel = entry.decodeChannel[static_cast<size_t>(area)];
      // The result goes back into the held entry as well as the file. If windows 2 and 5 both name
      // channel 10, window 2 comes first in map order and keeps it, while window 5 gets -1 in both
      // places.
      channel = ClaimDecodeChannel(channel, used);
      tinyxml2::XMLElement* dc = vdc->InsertNewChildElement("DecodeChannel");
      dc->SetAttribute("SN", area);
      dc->SetAttribute("DecodeChannelIndex", channel);
    }
  }
}

int CVdcOutputConfig::GetOutputs(int windowIndex, std::vector<VdcOutputEntry>& out) {
  CScopedLock guard(lock_);
  const size_t before = out.size();
  if (windowIndex == -1) {
    for (const auto& [index, entry] : entries_) out.push_back(entry);
  } else if (auto it = entries_.find(windowIndex); it != entries_.end()) {
    out.push_back(it->second);
  }
  // Entries are appended to what the caller already has, so success is judged by growth; asking
  // for all entries of an empty store gives -1.
  return out.size() > before ? 0 : -1;
}

int CVdcOutputConfig::SetOutput(const VdcOutputEntry& entry) {
  CScopedLock guard(lock_);
  auto it = entries_.find(entry.windowIndex);
  if (it == entries_.end()) return -1;
  // Channels are stored as given; a clash with another window is settled at the next
  // WriteDocument.
  it->second = entry;
  return 0;
}

int CVdcOutputConfig::AddOutput(const VdcOutputEntry& entry) {
  if (entry.windowIndex < 0) return -1;
  CScopedLock guard(lock_);
  entries_[entry.windowIndex] = entry;
  return 0;
}

int CVdcOutputConfig::HasOutput(int windowIndex) {
  CScopedLock guard(lock_);
  return entries_.count(windowIndex) ? -1 : 0;
}

void CVdcOutputConfig::Clear() {
  CScopedLock guard(lock_);
  // The path, the output count and the failed-load mark stay, so clearing does not lift a refusal
  // to save.
  entries_.clear();
}

}  // namespace tavix
