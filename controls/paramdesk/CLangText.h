#pragma once
// The control's translation through the language file its host names: section "String",
// key "C_" + text, then the text, then "F_" + text; the first non-empty value wins, and a
// value starting with "0" counts as none. The file is read once per path; one per
// control (a second control in the process keeps its own file).
#include <mutex>
#include <string>

#include "platform/ProfileIni.h"

namespace tavix::paramdesk {

class CLangText {
 public:
  void SetFile(const std::string& path);
  std::string File() const;
  std::string Get(const std::string& text) const;

 private:
  mutable std::mutex mutex_;
  std::string path_;
  platform::ProfileText profile_;
};

}  // namespace tavix::paramdesk
