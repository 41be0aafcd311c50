/*
 * Translates one text key through the language INI, falling back to the key itself so that a
 * caption is never lost.
 */
#include "controls/optionhost/model/HostTexts.h"

#include "platform/ProfileIni.h"

namespace tavix::optionhost {

std::string GetHostLangText(const std::string& languageIni, const std::string& key) {
  if (key.empty() || languageIni.empty()) return key;
  const std::string value = platform::GetPrivateProfileString("String", key, {}, kHostTextCapacity, languageIni);
  // Only the first character is tested, so a value such as "0 dB" also falls back to the key.
  if (value.empty() || value[0] == '0') return key;
  return value;
}

}  // namespace tavix::optionhost
