#pragma once
// The operator's global alarm settings ("AlarmGlobal.xml"): per-type sound, list and
// link-priority flags, and the settings for all alarms. No lock of its own.
#include <map>
#include <string>

#include <tinyxml2.h>

#include "config/RecordsAlarmGlobal.h"

namespace tavix {

class CAlarmGlobalConfig {
 public:
  CAlarmGlobalConfig();  // one notice per type 1..7, everything 0 or empty

  // The store is not cleared first. 0; -101 no path; -102 cannot read or parse (an
  // unparsable file is set aside); -201 no "AlarmGlobal"; -202 no "Notice"; -203 a
  // mandatory type element missing; -204 no "Other"; -205 no "VideoStay" or "AlarmStay";
  // -301 a numeric attribute missing; -302 "file", "shell" or "cmdline" missing.
  int Load(const std::string& path);
  // 0; -101 no path; -102 cannot write; -103 refused while the last load found a file it
  // could not read (until a load reads its file or finds none).
  int Save(const std::string& path) const;
  int ReadDocument(const tinyxml2::XMLDocument& doc);
  void WriteDocument(tinyxml2::XMLDocument& doc) const;

  // The notice of type 1..7; nullptr for any other number.
  AlarmNotice* GetTypeSetting(int type);
  const AlarmNotice* GetTypeSetting(int type) const;
  // 0; -1 without a source.
  int CopyFrom(const CAlarmGlobalConfig* source);

  AlarmGlobalSettings& Settings() { return settings_; }
  const AlarmGlobalSettings& Settings() const { return settings_; }
  // Program texts are kept to 255 characters.
  void SetShell(const std::string& path) { settings_.shell = Utf8TruncateChars(path, kAlarmPathMax); }
  void SetCmdline(const std::string& text) { settings_.cmdline = Utf8TruncateChars(text, kAlarmPathMax); }

 private:
  std::map<int, AlarmNotice> notices_;
  AlarmGlobalSettings settings_;
  bool loadFailed_ = false;  // the last load could not read its file
};

}  // namespace tavix
