#include "controls/optionhost/model/PlatformPages.h"

namespace tavix::optionhost {

PlatformPage PlatformPageForType(int32_t number) { return {number, "PlatForm"}; }

int SplitDoubleAmpList(std::string_view, std::vector<std::string>& slots, size_t, size_t) {
  slots.clear();
  return 0;
}

int SplitKeyValue(std::string_view, std::string& key, size_t, std::string* value) {
  key.clear();
  if (value != nullptr) value->clear();
  return -1;
}

NameLookup SystemNameLookup() { return {}; }

bool IsDottedIpv4(std::string_view) { return false; }

bool ResolveHostName(std::string&, const NameLookup&) { return false; }

NormalizedUrl NormalizeUrl(const std::string&, const NameLookup&) { return {}; }

}  // namespace tavix::optionhost
