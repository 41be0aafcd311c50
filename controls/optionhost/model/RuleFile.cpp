#include "controls/optionhost/model/RuleFile.h"

namespace tavix::optionhost {

CDeviceRuleFile::CDeviceRuleFile(std::string folder, NameLookup lookup)
    : folder_(std::move(folder)), lookup_(std::move(lookup)) {}

bool CDeviceRuleFile::Download(const std::string&, uint16_t) { return false; }

std::string CDeviceRuleFile::Path() const {
  std::lock_guard<std::mutex> guard(lock_);
  return path_;
}

void CDeviceRuleFile::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  path_.clear();
}

std::string CDeviceRuleFile::GetValue(const std::string&, const std::string&, const std::string&) const { return {}; }

int CDeviceRuleFile::GetSwitch(const std::string&, const std::string&) const { return 0; }

void CDeviceRuleFile::CopyConfigValue(char* out, size_t size, const char*, const char*) const {
  if (out != nullptr && size > 0) out[0] = '\0';
}

std::string CDeviceRuleFile::FetchText(const std::string&, uint16_t, const std::string&) { return {}; }

std::string CDeviceRuleFile::FileNameFor(const std::string& address, uint16_t port) {
  return "DevConfig-" + address + "-" + std::to_string(port) + ".ini";
}

}  // namespace tavix::optionhost
