#pragma once
// The device's rule file: an INI text the device serves as "local.png" from its web
// server, with the feature switches and page rights of the configuration controls. Each
// control holds its own object and its own file "DevConfig-<address>-<port>.ini" in a
// folder the control names. Downloads block for at most 3 s, take at most 256 KiB and go
// to dotted addresses only (names are resolved first). The file is read once, when it
// came; values are answered from that text. Reads may come from any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "controls/optionhost/model/PlatformPages.h"
#include "platform/ProfileIni.h"

namespace tavix::optionhost {

class CDeviceRuleFile {
 public:
  static constexpr int kWaitMs = 3000;
  static constexpr int64_t kMaxBytes = 256 * 1024;
  static constexpr size_t kValueChars = 1023;
  static constexpr const char* kRuleName = "local.png";
  static constexpr const char* kWebPageName = "olp.js";
  static constexpr const char* kSwitchSection = "PlayFunc";

  // folder: where the rule file goes (the program folder); lookup: how names resolve.
  explicit CDeviceRuleFile(std::string folder, NameLookup lookup = SystemNameLookup());
  CDeviceRuleFile(const CDeviceRuleFile&) = delete;
  CDeviceRuleFile& operator=(const CDeviceRuleFile&) = delete;

  // Fetches "local.png" from http://<address>:<port>/ into the rule file. True when it
  // came whole; on any failure (no answer, refused, above the cap, name not resolved) the
  // path is emptied and no rule file is kept, neither this device's nor the one held
  // before. An empty address changes nothing (false).
  bool Download(const std::string& address, uint16_t port);
  // The rule file's full path; empty until a download succeeded and after a failed one.
  std::string Path() const;
  // Forgets the rule file (the file itself stays).
  void Clear();

  // The key's value in the section (both matched without case), at most 1023 characters;
  // the default when the key is missing; the empty text when there is no rule file. Read
  // from the text the download kept, not from the file again.
  std::string GetValue(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  // 1 when the value is not empty and its leading digits are not 0; else 0.
  int GetSwitch(const std::string& section, const std::string& key) const;
  // The configuration controls' value callback: GetValue(section, key, "") with its NUL
  // into out, never more than size bytes (cut at a character boundary); nothing for a
  // null out or size 0, the empty text for a null section or key.
  void CopyConfigValue(char* out, size_t size, const char* section, const char* key) const;

  // The text of "olp.js" (or another page) of the device's web server, by the same road
  // and cap as the rule file; empty on any failure.
  std::string FetchText(const std::string& address, uint16_t port, const std::string& page = kWebPageName);

  // "DevConfig-<address>-<port>.ini", characters outside [A-Za-z0-9._-] turned into "_".
  static std::string FileNameFor(const std::string& address, uint16_t port);

 private:
  std::string folder_;
  NameLookup lookup_;
  mutable std::mutex lock_;
  std::string path_;  // guarded by lock_
  std::shared_ptr<const platform::ProfileText> text_;  // the file's text; guarded by lock_
};

}  // namespace tavix::optionhost
