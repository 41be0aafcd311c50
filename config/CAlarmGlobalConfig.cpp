/*
 * Keeps one notice for each alarm type 1..7 and one block of settings for all alarms, and moves
 * them to and from an XML file. The constructor creates the notices, and the later steps change
 * their content without adding or removing any. Load parses the file and passes it to
 * ReadDocument, which overwrites values in place and stops at the first error; Save writes what
 * WriteDocument builds from the same names. Callers may also change notices and settings directly
 * through the returned pointers and references.
 */
#include "config/CAlarmGlobalConfig.h"

#include "config/AlarmTypes.h"
#include "config/internal/XmlStoreIo.h"

namespace tavix {
namespace {

int ReadNotice(const tinyxml2::XMLElement* element, AlarmNotice& notice) {
  int32_t sound = 0, view = 0, link = 0;
  std::string file;
  // The four attributes go into locals first and reach the notice only when all were read, so a
  // failed element leaves its notice as it was.
  if (!ReadIntAttribute(element, "sound", sound)) return -301;
  if (!ReadIntAttribute(element, "view", view)) return -301;
  if (!ReadTextAttribute(element, "file", file)) return -302;
  // The spelling "linkPriorty" is part of the file format and WriteDocument uses it too; changing
  // it in one place would make a load fail with -301.
  if (!ReadIntAttribute(element, "linkPriorty", link)) return -301;
  notice.sound = static_cast<uint8_t>(sound);
  notice.view = static_cast<uint8_t>(view);
  notice.linkPriority = static_cast<uint8_t>(link);
  notice.SetFile(file);
  return 0;
}

// An optional "Other" child: absent is fine, present needs its "value".
int ReadOptionalValue(const tinyxml2::XMLElement* other, const char* name, int32_t& member) {
  const tinyxml2::XMLElement* element = other->FirstChildElement(name);
  if (!element) return 0;
  return ReadIntAttribute(element, "value", member) ? 0 : -301;
}

}  // namespace

CAlarmGlobalConfig::CAlarmGlobalConfig() {
  // Filling 1..7 here is what lets WriteDocument and CopyFrom use at() without a missing key.
  for (int type = 1; type <= 7; ++type) notices_[type].type = static_cast<uint8_t>(type);
}

int CAlarmGlobalConfig::Load(const std::string& path) {
  if (path.empty()) return kXmlNoPath;
  tinyxml2::XMLDocument doc;
  const XmlFileStatus status = ReadXmlStoreFile(ResolveStorePath(path), doc);
  // An empty path returns earlier and leaves the flag alone; a missing file clears it, so Save can
  // then create one.
  loadFailed_ = status == XmlFileStatus::Unreadable;
  if (status != XmlFileStatus::Ok) return kXmlFileFailed;
  return ReadDocument(doc);
}

int CAlarmGlobalConfig::ReadDocument(const tinyxml2::XMLDocument& doc) {
  const tinyxml2::XMLElement* root = doc.FirstChildElement("AlarmGlobal");
  if (!root) return kXmlNoRoot;
  const tinyxml2::XMLElement* notice = root->FirstChildElement("Notice");
  if (!notice) return -202;
  // These five types must be present. Notices read before a missing one keep their new values, so
  // after an error the store can hold a mix of old and new.
  for (int type : {3, 1, 5, 2, 4}) {
    const tinyxml2::XMLElement* element = notice->FirstChildElement(AlarmTypeElementName(type));
    if (!element) return -203;
    if (int rc = ReadNotice(element, notices_[type])) return rc;
  }
  // Fiber and Ivs may be absent, and then keep the notice they had; once present, their attributes
  // are as mandatory as those above.
  for (int type : {6, 7}) {
    const tinyxml2::XMLElement* element = notice->FirstChildElement(AlarmTypeElementName(type));
    if (!element) continue;
    if (int rc = ReadNotice(element, notices_[type])) return rc;
  }
  const tinyxml2::XMLElement* other = root->FirstChildElement("Other");
  if (!other) return -204;
  // Each name is paired with the address of its setting, so the loop writes straight into
  // settings_. A missing "AlarmStay" is thus reported after "VideoStay" has already changed.
  for (auto [name, member] : {std::pair<const char*, int32_t*>{"VideoStay", &settings_.videoStay},
                              std::pair<const char*, int32_t*>{"AlarmStay", &settings_.alarmStay}}) {
    const tinyxml2::XMLElement* element = other->FirstChildElement(name);
    if (!element) return -205;
    if (!ReadIntAttribute(element, "value", *member)) return -301;
  }
  if (int rc = ReadOptionalValue(other, "PlaySoundLoop", settings_.playSoundLoop)) return rc;
  if (int rc = ReadOptionalValue(other, "AutoSelWnd", settings_.autoSelWnd)) return rc;
  if (int rc = ReadOptionalValue(other, "ChangeWndNum", settings_.changeWndNum)) return rc;
  if (int rc = ReadOptionalValue(other, "CoverPrevious", settings_.coverPrevious)) return rc;
  if (const tinyxml2::XMLElement* shell = other->FirstChildElement("ShellExecute")) {
    std::string text;
    if (!ReadIntAttribute(shell, "enable", settings_.runProgram)) return -301;
    if (!ReadTextAttribute(shell, "shell", text)) return -302;
    // Stored before "cmdline" is checked, so a -302 for that one leaves the new enable flag and
    // program in place with the old command line.
    SetShell(text);
    if (!ReadTextAttribute(shell, "cmdline", text)) return -302;
    SetCmdline(text);
  }
  if (int rc = ReadOptionalValue(other, "AlarmLinkVideoAlone", settings_.alarmLinkVideoAlone)) return rc;
  return kXmlOk;
}

int CAlarmGlobalConfig::Save(const std::string& path) const {
  if (path.empty()) return kXmlNoPath;
  // Keeps a file that the last load could not read from being overwritten with settings that did
  // not come from it.
  if (loadFailed_) return kXmlLoadFailed;
  tinyxml2::XMLDocument doc;
  WriteDocument(doc);
  return WriteXmlStoreFile(ResolveStorePath(path), doc) ? kXmlOk : kXmlFileFailed;
}

void CAlarmGlobalConfig::WriteDocument(tinyxml2::XMLDocument& doc) const {
  StartXmlStoreDocument(doc, false);
  tinyxml2::XMLElement* root = doc.NewElement("AlarmGlobal");
  doc.InsertEndChild(root);
  tinyxml2::XMLElement* notice = root->InsertNewChildElement("Notice");
  for (int type : kAlarmTypeWriteOrder) {
    const AlarmNotice& n = notices_.at(type);
    tinyxml2::XMLElement* element = notice->InsertNewChildElement(AlarmTypeElementName(type));
    element->SetAttribute("sound", static_cast<int>(n.sound));
    element->SetAttribute("view", static_cast<int>(n.view));
    element->SetAttribute("file", n.file.c_str());
    element->SetAttribute("linkPriorty", static_cast<int>(n.linkPriority));
  }
  tinyxml2::XMLElement* other = root->InsertNewChildElement("Other");
  auto value = [other](const char* name, int32_t v) {
    other->InsertNewChildElement(name)->SetAttribute("value", static_cast<unsigned>(v));
  };
  value("VideoStay", settings_.videoStay);
  value("AlarmStay", settings_.alarmStay);
  value("PlaySoundLoop", settings_.playSoundLoop);
  value("AutoSelWnd", settings_.autoSelWnd);
  value("ChangeWndNum", settings_.changeWndNum);
  value("CoverPrevious", settings_.coverPrevious);
  tinyxml2::XMLElement* shell = other->InsertNewChildElement("ShellExecute");
  shell->SetAttribute("enable", static_cast<unsigned>(settings_.runProgram));
  shell->SetAttribute("shell", settings_.shell.c_str());
  shell->SetAttribute("cmdline", settings_.cmdline.c_str());
  value("AlarmLinkVideoAlone", settings_.alarmLinkVideoAlone);
}

// The pointer leads into the store itself, so changes through it are part of the next Save. It
// stays valid as long as this object, since notices are not removed.
AlarmNotice* CAlarmGlobalConfig::GetTypeSetting(int type) {
  auto it = notices_.find(type);
  return it == notices_.end() ? nullptr : &it->second;
}

const AlarmNotice* CAlarmGlobalConfig::GetTypeSetting(int type) const {
  auto it = notices_.find(type);
  return it == notices_.end() ? nullptr : &it->second;
}

int CAlarmGlobalConfig::CopyFrom(const CAlarmGlobalConfig* source) {
  if (!source) return -1;
  // Both maps hold the keys 1..7, so at() finds each type. Nothing is cleared first, which is why
  // copying an object onto itself needs no special case.
  for (auto& [type, notice] : notices_) {
    const AlarmNotice& from = source->notices_.at(type);
    notice.linkPriority = from.linkPriority;
    notice.sound = from.sound;
    notice.view = from.view;
    notice.file = from.file;
  }
  settings_ = source->settings_;
  return 0;
}

}  // namespace tavix
