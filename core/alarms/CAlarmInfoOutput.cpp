/*
 * Holds the rules for the extra text of alarms, one per device channel plus the general texts, and
 * loads and saves them as XML. Loading parses into local data and swaps it in under `lock_` once
 * the checks have passed, so readers see either the old set or the new one. Saving takes
 * `saveMutex_` first and `lock_` second; code that already holds `lock_` must not call `Save`, or
 * two threads could wait on each other.
 */
#include "core/alarms/CAlarmInfoOutput.h"

#include <tinyxml2.h>

#include <cstdlib>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/TextConvert.h"

namespace tavix {
namespace {

// Texts of files written by older versions may be in a single-byte code page: read them as
// Latin-1 when they are not UTF-8.
std::string ReadText(const char* value) {
  const std::string text = value != nullptr ? value : "";
  if (IsValidUtf8(text)) return text;
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // Splits the byte into a two-byte UTF-8 sequence: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80
      // | 0x29).
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// False means the attribute is absent. Text without a leading number is read as 0 and still counts
// as present.
bool ReadInt(const tinyxml2::XMLElement* e, const char* name, int32_t& out) {
  const char* value = e->Attribute(name);
  if (value == nullptr) return false;
  out = static_cast<int32_t>(std::strtol(value, nullptr, 10));
  return true;
}

}  // namespace

CAlarmInfoOutput::CAlarmInfoOutput() { lock_.Init(); }

CAlarmInfoOutput::~CAlarmInfoOutput() { lock_.Destroy(); }

std::string CAlarmInfoOutput::ResolvePath(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // Only a leading "./" is tied to the program folder, so ".\cfg\a.xml" ends up there as
  // "cfg/a.xml"; other paths just get their slashes turned. The folder has to bring its own
  // closing slash, since the "./" is cut off whole.
  if (path.rfind("./", 0) == 0) path = platform::ProgramFolder() + path.substr(2);
  return path;
}

int CAlarmInfoOutput::LoadFile(const std::string& fileName) {
  const std::string path = ResolvePath(fileName);
  return Read(path, &path);
}

// Leaves the remembered file name alone, so a `Save` without a path still goes to the file named
// before.
int CAlarmInfoOutput::Load(const std::string& path) { return Read(path, nullptr); }

std::string CAlarmInfoOutput::FileName() {
  CScopedLock guard(lock_);
  return fileName_;
}

// After a failed `LoadFile` the name is remembered all the same while the content stays as it was,
// so a later `Save` without a path creates or replaces that file. On success `Parse` has already
// set the name.
int CAlarmInfoOutput::Read(const std::string& path, const std::string* rememberAs) {
  const int result = Parse(path, rememberAs);
  if (result != 0 && rememberAs != nullptr) {
    CScopedLock guard(lock_);
    fileName_ = *rememberAs;
  }
  return result;
}

// Returns 0, or -1 for a file that cannot be loaded, -2 for a missing root, -3 for a missing root
// attribute and -4 for an enable value other than 0 or 1. On failure no member has been touched.
int CAlarmInfoOutput::Parse(const std::string& path, const std::string* rememberAs) {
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
      // An incomplete channel entry is skipped by itself; the rest of the file still loads.
      continue;
    }
    rule.plusInfo = ReadText(c->Attribute("PlusInfo"));
    rule.key = AlarmInfoOutputRule::MakeKey(rule.deviceId, rule.channelType, rule.channelIndex);
    rules.emplace(rule.key, rule);  // the first of a duplicate key wins
  }
  // Name and content change together, so a concurrent Save never writes the old content
  // under the new name.
  CScopedLock guard(lock_);
  if (rememberAs != nullptr) fileName_ = *rememberAs;
  ruleText_ = ReadText(ruleText);
  otherPlusInfo_ = ReadText(otherText);
  otherEnable_ = static_cast<int32_t>(enable);
  // The old rules move into the local map, which is destroyed after the guard, so freeing them
  // does not hold up other threads.
  rules_.swap(rules);
  return 0;
}

// An empty path means the remembered file name. Returns 0, -1 or -2 when the document cannot be
// built, -3 when there is no name to write to, and -4 when writing fails.
int CAlarmInfoOutput::Save(const std::string& path) {
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLDeclaration* declaration = doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"");
  if (declaration == nullptr) return -1;
  doc.InsertEndChild(declaration);
  tinyxml2::XMLElement* root = doc.NewElement("AlarmInfoOutput");
  if (root == nullptr) return -2;
  doc.InsertEndChild(root);
  // One save at a time, so the file ends with the newest content of the saves.
  std::lock_guard<std::mutex> saving(saveMutex_);
  std::string target;
  {
    // The lock covers only the copying into the document, which keeps its own strings; printing
    // and writing happen after it is released, so readers do not wait for the disk.
    CScopedLock guard(lock_);
    target = ResolvePath(path.empty() ? fileName_ : path);
    if (target.empty()) return -3;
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
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  // `CStrSize` counts the closing null character, which must not end up in the file.
  const std::string_view text(printer.CStr(), static_cast<size_t>(printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0));
  return platform::WriteFileAtomically(target, text) ? 0 : -4;
}

int CAlarmInfoOutput::GetRule(int32_t deviceId, int32_t channelType, int32_t channelIndex, AlarmInfoOutputRule& out) {
  return GetRuleByKey(AlarmInfoOutputRule::MakeKey(deviceId, channelType, channelIndex), out);
}

int CAlarmInfoOutput::GetRuleByKey(int32_t key, AlarmInfoOutputRule& out) {
  CScopedLock guard(lock_);
  auto it = rules_.find(key);
  // On a miss `out` keeps what the caller had in it.
  if (it == rules_.end()) return -1;
  out = it->second;
  return 0;
}

// Also fills in the caller's `rule`: its ids and key are overwritten from the arguments, so they
// always match the place it is stored under.
int CAlarmInfoOutput::AddRule(int32_t deviceId, int32_t channelType, int32_t channelIndex, AlarmInfoOutputRule& rule) {
  rule.deviceId = deviceId;
  rule.channelType = channelType;
  rule.channelIndex = channelIndex;
  rule.key = AlarmInfoOutputRule::MakeKey(deviceId, channelType, channelIndex);
  CScopedLock guard(lock_);
  // Replaces a rule already stored under the key, whereas loading keeps the first of two.
  rules_[rule.key] = rule;
  return 0;
}

// Removing a key that is not there also returns 0.
int CAlarmInfoOutput::RemoveRule(int32_t key) {
  CScopedLock guard(lock_);
  rules_.erase(key);
  return 0;
}

// The callback runs with `lock_` held and in the middle of the walk, so it must not add or remove
// rules of this object. A non-zero return from it ends the walk early, and the result is 0 either
// way.
int CAlarmInfoOutput::ForEachRule(const RuleCallback& callback, uintptr_t user) {
  CScopedLock guard(lock_);
  for (const auto& [key, rule] : rules_) {
    if (callback(rule, user) != 0) break;
  }
  return 0;
}

size_t CAlarmInfoOutput::RuleCount() {
  CScopedLock guard(lock_);
  return rules_.size();
}

std::string CAlarmInfoOutput::GetRuleText() {
  CScopedLock guard(lock_);
  return ruleText_;
}

void CAlarmInfoOutput::SetRuleText(const std::string& text) {
  CScopedLock guard(lock_);
  ruleText_ = text;
}

std::string CAlarmInfoOutput::GetOtherPlusInfo() {
  CScopedLock guard(lock_);
  return otherPlusInfo_;
}

void CAlarmInfoOutput::SetOtherPlusInfo(const std::string& text) {
  CScopedLock guard(lock_);
  otherPlusInfo_ = text;
}

int32_t CAlarmInfoOutput::GetOtherEnable() {
  CScopedLock guard(lock_);
  return otherEnable_;
}

// Pass 0 or 1: the value is stored and saved as given, and `Parse` refuses a file holding anything
// else.
void CAlarmInfoOutput::SetOtherEnable(int32_t enable) {
  CScopedLock guard(lock_);
  otherEnable_ = enable;
}

void CAlarmInfoOutput::CopyFrom(CAlarmInfoOutput& other) {
  // Copying onto itself would take the same lock twice. The file name is not copied below, so this
  // object keeps its own save target.
  if (&other == this) return;
  // Both locks, always in address order, so two copies in opposite directions cannot
  // wait on each other.
  CSectionLock* first = &lock_ < &other.lock_ ? &lock_ : &other.lock_;
  CSectionLock* second = first == &lock_ ? &other.lock_ : &lock_;
  CScopedLock firstGuard(first);
  CScopedLock secondGuard(second);
  ruleText_ = other.ruleText_;
  otherPlusInfo_ = other.otherPlusInfo_;
  otherEnable_ = other.otherEnable_;
  rules_ = other.rules_;
}

int CAlarmInfoOutput::RemoveDevice(int32_t deviceId) {
  {
    CScopedLock guard(lock_);
    for (auto it = rules_.begin(); it != rules_.end();) {
      // Relies on the key carrying the device id above its last four decimal digits: 120003 /
      // 10000 gives device 12.
      if (it->first / 10000 == deviceId) {
        it = rules_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Called after the block above has released `lock_`, as the lock order of `Save` requires.
  Save();
  return 0;
}

}  // namespace tavix
