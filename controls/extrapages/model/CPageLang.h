#pragma once
// The pages' translation through the language file the host names: section "String", key
// "F_" + text, then "C_" + text, then the text itself; the first non-empty value wins, and
// a value starting with "0" counts as none (the text stays). One per control; the file is
// read once per path.
#include <mutex>
#include <string>

#include "platform/ProfileIni.h"

namespace tavix::extrapages {

class CPageLang {
 public:
  void SetLanguagePath(const std::string& path);
  std::string Path() const;
  std::string GetPageLangText(const std::string& text) const;

 private:
  mutable std::mutex mutex_;
  std::string path_;
  platform::ProfileText profile_;
};

}  // namespace tavix::extrapages
