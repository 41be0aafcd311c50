#include "controls/optionhost/model/VariantLists.h"

namespace tavix::optionhost {

void CSpecialSettingLists::Load(const std::string&) { Clear(); }

void CSpecialSettingLists::Clear() {
  devTypes_.clear();
  ocxVersions_.clear();
}

bool CSpecialSettingLists::IsSpecialDevType(const std::string&) const { return false; }

bool CSpecialSettingLists::IsSpecialVersion(const std::string&) const { return false; }

std::string WebVersionOf(const std::string&) { return {}; }

std::string DeviceTypeTextOf(const uint8_t*, size_t) { return {}; }

uint16_t HttpPortOf(const uint8_t*, size_t, bool, uint32_t) { return kDefaultHttpPort; }

std::string ChooseVariantText(const VariantFacts& facts, const CSpecialSettingLists&) { return facts.ocxTag; }

bool VariantNeedsWebVersion(const VariantFacts&) { return false; }

std::string ChooseVariant(const HostSdkApi&, const VariantQuery&, CSpecialSettingLists&, const WebTextFetch&) {
  return {};
}

}  // namespace tavix::optionhost
