/*
 * Answers the settings' list questions with 1 or 0, by whole-text equality or by substring.
 */
#include "config/SpecialSettings.h"

#include <algorithm>

namespace tavix {

int SpecialSettings::IsInList(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end() ? 1 : 0;
}

int SpecialSettings::IsNotSupportedDevVersion(const std::string& version) const {
  // Empty entries are skipped because an empty text is found in any version, which would refuse
  // them all.
  for (const std::string& entry : NotSupportedDevVerList)
    if (!entry.empty() && version.find(entry) != std::string::npos) return 1;
  return 0;
}

}  // namespace tavix
