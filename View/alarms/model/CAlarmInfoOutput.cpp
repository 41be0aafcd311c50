/*
 * Keeps the table of extra texts per alarm channel, with a general rule text and a text for other
 * alarm types, and reads and writes it as XML. Load builds a new table aside and swaps it in, and
 * Save writes the current one to a file. Getters and setters work on memory alone, so a change
 * reaches the disk when Save runs; RemoveDevice calls it itself. One lock guards the table and
 * texts.
 */
#include "View/alarms/model/CAlarmInfoOutput.h"

#include <tinyxml2.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/Folders.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

// Texts of files written by older versions may be in a single-byte code page: read them as
// Latin-1 when they are not UTF-8.
std::string ReadText(const char* value) {
  // A missing attribute reads as empty text. In the Latin-1 case a byte from 0x80 up becomes two
  // UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
  const std::string text = value != nullptr ? value : "";
  if (IsValidUtf8(text)) return text;
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// False only when the attribute is missing; text that is no number reads as 0 and counts as
// present.
bool ReadInt(const tinyxml2::XMLElement* e, const char* name, int32_t& out) {
  const char* value = e->Attribute(name);
  if (value == nullptr) return false;
  out = static_cast<int32_t>(std::strtol(value, nullptr, 10));
  return true;
}

}  // namespace

CAlarmInfoOutput::CAlarmInfoOutput() { lock_.Init(); }

CAlarmInfoOutput::~CAlarmInfoOutput() { lock_.Destroy(); }

// Turns backslashes into slashes first, so that ".\\" at the start is also recognised as the
// program folder. Other relative paths stay relative to the working directory.
std::string CAlarmInfoOutput::ResolvePath(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.rfind("./", 0) == 0) path = platform::ProgramFolder() + path.substr(2);
  return path;
}

int CAlarmInfoOutput::LoadFile(const std::string& fileName) {
  // The path is remembered even when loading fails, so a later Save without a path creates the
  // file there.
  fileName_ = ResolvePath(fileName);
  return Load(fileName_);
}

// Returns -1 when the file cannot be read or parsed, -2 without the root element, -3 when a root
// attribute is missing and -4 when the enable is neither 0 nor 1. On each of these the table in
// memory stays as it was.
int CAlarmInfoOutput::Load(const std::string& path) {
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(ResolvePath(path).c_str()) != tinyxml2::XML_SUCCESS) return -1;
  const tinyxml2::XMLElement* root = doc.FirstChildElement("AlarmInfoOutput");
  if (root == nullptr) return -2;
  const char* ruleText = root->Attribute("AlarmInfoOutputRule");
  const char* enableText = root->Attribute("OtherAlarmTypeOutputEnable");
  const char* otherText = root->Attribute("OtherAlarmTypePlusInfo");
  if (ruleText == nullptr || enableText == nullptr || otherText == nullptr) return -3;
  const long enable = std::strtol(enableText, nullptr, 10);
  if (enable != 0 && enable != 1) return -4;

  std::map<int32_t, AlarmInfoOutputRule> rules;
  for (const tinyxml2::XMLElement* c = root->FirstChildElement("Channel"); c != nullptr;
       c = c->NextSiblingElement("Channel")) {
    AlarmInfoOutputRule rule;
    if (!ReadInt(c, "DevID", rule.deviceId) || !ReadInt(c, "ChannelType", rule.channelType) ||
        !ReadInt(c, "ChannelIndex", rule.channelIndex) || c->Attribute("PlusInfo") == nullptr) {
      // An incomplete channel is passed over; the rest of the file still loads.
      continue;
    }
    rule.plusInfo = ReadText(c->Attribute("PlusInfo"));
    rule.key = AlarmInfoOutputRule::MakeKey(rule.deviceId, rule.channelType, rule.channelIndex);
    rules.emplace(rule.key, rule);  // the first of a duplicate key wins
  }
  // The parsing is done by now, so the lock is held only for the exchange and readers see either
  // the old table or the new one.
  lock_.Lock();
  ruleText_ = ReadText(ruleText);
  otherPlusInfo_ = ReadText(otherText);
  otherEnable_ = static_cast<int32_t>(enable);
  rules_.swap(rules);
  lock_.Unlock();
  return 0;
}

// An empty path means the file named by LoadFile. Returns -3 without a target, -1 or -2 when the
// document cannot be built, and -4 when the file cannot be written or renamed; the previous file
// is still whole in that last case.
int CAlarmInfoOutput::Save(const std::string& path) {
  const std::string target = ResolvePath(path.empty() ? fileName_ : path);
  if (target.empty()) return -3;
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLDeclaration* declaration = doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"");
  if (declaration == nullptr) return -1;
  doc.InsertEndChild(declaration);
  tinyxml2::XMLElement* root = doc.NewElement("AlarmInfoOutput");
  if (root == nullptr) return -2;
  doc.InsertEndChild(root);
  // Held only while the tree is built; the slow file writing below works on the finished document.
  lock_.Lock();
  root->SetAttribute("AlarmInfoOutputRule", ruleText_.c_str());
  root->SetAttribute("OtherAlarmTypeOutputEnable", otherEnable_);
  root->SetAttribute("OtherAlarmTypePlusInfo", otherPlusInfo_.c_str());
  for (const auto& [key, rule] : rules_) {
    tinyxml2::XMLElement* c = doc.NewElement("Channel");
    c->SetAttribute("DevID", rule.deviceId);
    c->SetAttribute("ChannelType", rule.channelType);
    c->SetAttribute("ChannelIndex", rule.channelIndex);
    c->SetAttribute("PlusInfo", rule.plusInfo.c_str());
    root->InsertEndChild(c);
  }
  lock_.Unlock();
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // Replace the file whole: a temporary file beside it, then a rename.
  const std::string temporary = target + ".tmp" + std::to_string(getpid());
  {
    // The process id in the name keeps two running programs off each other's temporary file. The
    // inner block closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return -4;
    // CStrSize counts the terminating null, which must not go into the file.
    out.write(printer.CStr(), printer.CStrSize() - 1);
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      return -4;
    }
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    return -4;
  }
  return 0;
}

int CAlarmInfoOutput::GetRule(int32_t deviceId, int32_t channelType, int32_t channelIndex, AlarmInfoOutputRule& out) {
  return GetRuleByKey(AlarmInfoOutputRule::MakeKey(deviceId, channelType, channelIndex), out);
}

int CAlarmInfoOutput::GetRuleByKey(int32_t key, AlarmInfoOutputRule& out) {
  lock_.Lock();
  auto it = rules_.find(key);
  const bool found = it != rules_.end();
  if (found) out = it->second;
  lock_.Unlock();
  return found ? 0 : -1;
}

// Fills the identity fields and the key of the caller's rule, then replaces a rule already stored
// under that key, whereas Load keeps the first one.
int CAlarmInfoOutput::AddRule(int32_t deviceId, int32_t channelType, int32_t channelIndex, AlarmInfoOutputRule& rule) {
  rule.deviceId = deviceId;
  rule.channelType = channelType;
  rule.channelIndex = channelIndex;
  rule.key = AlarmInfoOutputRule::MakeKey(deviceId, channelType, channelIndex);
  lock_.Lock();
  rules_[rule.key] = rule;
  lock_.Unlock();
  return 0;
}

// An unknown key is no error; the result is 0 as well.
int CAlarmInfoOutput::RemoveRule(int32_t key) {
  lock_.Lock();
  rules_.erase(key);
  lock_.Unlock();
  return 0;
}

// Visits the rules in ascending key order until the callback returns something other than 0. The
// lock is held throughout, so a slow callback holds up every other user of the table.
int CAlarmInfoOutput::ForEachRule(const RuleCallback& callback, uintptr_t user) {
  lock_.Lock();
  for (const auto& [key, rule] : rules_) {
    if (callback(rule, user) != 0) break;
  }
  lock_.Unlock();
  return 0;
}

size_t CAlarmInfoOutput::RuleCount() {
  lock_.Lock();
  const size_t n = rules_.size();
  lock_.Unlock();
  return n;
}

std::string CAlarmInfoOutput::GetRuleText() {
  lock_.Lock();
  std::string v = ruleText_;
  lock_.Unlock();
  return v;
}

void CAlarmInfoOutput::SetRuleText(const std::string& text) {
  lock_.Lock();
  ruleText_ = text;
  lock_.Unlock();
}

std::string CAlarmInfoOutput::GetOtherPlusInfo() {
  lock_.Lock();
  std::string v = otherPlusInfo_;
  lock_.Unlock();
  return v;
}

void CAlarmInfoOutput::SetOtherPlusInfo(const std::string& text) {
  lock_.Lock();
  otherPlusInfo_ = text;
  lock_.Unlock();
}

int32_t CAlarmInfoOutput::GetOtherEnable() {
  lock_.Lock();
  const int32_t v = otherEnable_;
  lock_.Unlock();
  return v;
}

void CAlarmInfoOutput::SetOtherEnable(int32_t enable) {
  lock_.Lock();
  otherEnable_ = enable;
  lock_.Unlock();
}

// The file name is not copied: a later Save without a path still writes to this object's own file.
void CAlarmInfoOutput::CopyFrom(CAlarmInfoOutput& other) {
  if (&other == this) return;
  // Both locks, always in address order, so two copies in opposite directions cannot
  // wait on each other.
  CSectionLock* first = &lock_ < &other.lock_ ? &lock_ : &other.lock_;
  CSectionLock* second = first == &lock_ ? &other.lock_ : &lock_;
  first->Lock();
  second->Lock();
  ruleText_ = other.ruleText_;
  otherPlusInfo_ = other.otherPlusInfo_;
  otherEnable_ = other.otherEnable_;
  rules_ = other.rules_;
  second->Unlock();
  first->Unlock();
}

int CAlarmInfoOutput::RemoveDevice(int32_t deviceId) {
  lock_.Lock();
  for (auto it = rules_.begin(); it != rules_.end();) {
    // The device id is the key without its last four digits: key 120003 / 10000 = 12 belongs to
    // device 12.
    if (it->first / 10000 == deviceId) {
      it = rules_.erase(it);
    } else {
      ++it;
    }
  }
  lock_.Unlock();
  // Called after the unlock because Save takes the same lock.
  Save();
  return 0;
}

}  // namespace tavix
