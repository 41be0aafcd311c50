#pragma once
// The alarm information output rules: the text template, one rule per published channel or
// alarm input, and the switch for all other alarms. Stored per operator in
// "AlarmInfoOutPutConfig.xml" as real UTF-8; long texts are kept whole.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/alarms/AlarmInfoOutputRule.h"
#include "ui/base/CSectionLock.h"

namespace tavix {

class CAlarmInfoOutput {
 public:
  using RuleCallback = std::function<int(const AlarmInfoOutputRule& rule, uintptr_t user)>;

  CAlarmInfoOutput();
  ~CAlarmInfoOutput();
  CAlarmInfoOutput(const CAlarmInfoOutput&) = delete;
  CAlarmInfoOutput& operator=(const CAlarmInfoOutput&) = delete;

  // Remembers the name (".\" or "./" resolved against the program folder) and loads it.
  int LoadFile(const std::string& fileName);
  // 0; -1 unreadable or not XML; -2 no root "AlarmInfoOutput"; -3 a root attribute missing;
  // -4 "OtherAlarmTypeOutputEnable" neither 0 nor 1. A failure keeps the old content.
  int Load(const std::string& path);
  // Writes to the path, or to the remembered name when the path is empty. 0; -3 without
  // any name; -4 when writing fails (the file is replaced whole or not at all).
  int Save(const std::string& path = std::string());

  int GetRule(int32_t deviceId, int32_t channelType, int32_t channelIndex, AlarmInfoOutputRule& out);
  int GetRuleByKey(int32_t key, AlarmInfoOutputRule& out);
  // Fills key and numbers into the rule and stores it, replacing one of the same key; 0.
  int AddRule(int32_t deviceId, int32_t channelType, int32_t channelIndex, AlarmInfoOutputRule& rule);
  int RemoveRule(int32_t key);
  // Calls back for each rule in key order until the callback returns non-zero; 0.
  int ForEachRule(const RuleCallback& callback, uintptr_t user);
  size_t RuleCount();

  std::string GetRuleText();
  void SetRuleText(const std::string& text);
  std::string GetOtherPlusInfo();
  void SetOtherPlusInfo(const std::string& text);
  int32_t GetOtherEnable();
  void SetOtherEnable(int32_t enable);

  // Takes template, other-type values and rules of the other store (not its file name).
  void CopyFrom(CAlarmInfoOutput& other);
  // Removes every rule of the device and saves to the remembered file; 0.
  int RemoveDevice(int32_t deviceId);

  // The remembered name (empty before LoadFile).
  std::string FileName();
  // ".\name" or "./name" as a path in the program folder; backslashes become '/'.
  static std::string ResolvePath(const std::string& name);

 private:
  // Load, and with rememberAs also remember the name (on failure too).
  int Read(const std::string& path, const std::string* rememberAs);
  int Parse(const std::string& path, const std::string* rememberAs);

  std::mutex saveMutex_;  // held through a whole Save
  CSectionLock lock_;
  // All guarded by lock_.
  std::string fileName_;
  std::string ruleText_;
  std::string otherPlusInfo_;
  int32_t otherEnable_ = 0;
  std::map<int32_t, AlarmInfoOutputRule> rules_;
};

}  // namespace tavix
