#include "controls/optionhost/model/ExParamText.h"

namespace tavix::optionhost {

void CExParamText::Parse(const std::string& text) { text_ = text; }

std::string CExParamText::Get(const std::string&) const { return {}; }

std::string CExParamText::AddEntry(const std::string&) { return text_; }

std::string ExParamEntry(const std::string& key, const std::string& value) {
  return key + kExParamSeparator + value;
}

std::string DeviceWindowParamText(const std::string&, const std::string&) { return {}; }

std::string ShiftUserName(const std::string& name) { return name; }

std::string ResolveModulePath(const std::string& path, const std::string&) { return path; }

std::string OwnModuleFolder() { return "./"; }

}  // namespace tavix::optionhost
