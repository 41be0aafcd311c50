/*
 * Holds one parsed language file and looks page texts up in it. Setting a path replaces path and
 * profile together under the mutex that lookups also take, so a reader sees a matching pair.
 */
#include "controls/extrapages/model/CPageLang.h"

namespace tavix::extrapages {

namespace {
constexpr size_t kValueCapacity = 300;
}

void CPageLang::SetLanguagePath(const std::string& path) {
  platform::ProfileText profile;
  // Loading happens before the lock is taken, so lookups do not wait for the file. An empty path
  // leaves an empty profile.
  if (!path.empty()) platform::ProfileText::Load(path, profile);
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = path;
  profile_ = std::move(profile);
}

std::string CPageLang::Path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

std::string CPageLang::GetPageLangText(const std::string& text) const {
  if (text.empty()) return text;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::string& key : {"F_" + text, "C_" + text, text}) {
    const std::string value = profile_.GetString("String", key, "", kValueCapacity);
    if (value.empty()) continue;
    return value[0] == '0' ? text : value;
  }
  return text;
}

}  // namespace tavix::extrapages
