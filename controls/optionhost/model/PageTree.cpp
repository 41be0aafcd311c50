#include "controls/optionhost/model/PageTree.h"

namespace tavix::optionhost {

uint32_t DeviceFacts::Capability(size_t) const { return 0; }

DeviceFacts CollectDeviceFacts(const HostSdkApi&, int32_t, bool) { return {}; }

std::vector<ExtraPage> SelectExtraPages(const DeviceFacts&, bool, const SwitchReader&, int32_t, const std::string&) {
  return {};
}

int HasRight(const std::vector<uint8_t>&, const std::string&, const std::string&, bool) { return 0; }

const std::vector<std::string>& TrafficCameraModels() {
  static const std::vector<std::string> models;
  return models;
}

std::string ExtraPageName(const ExtraPage& page, const std::function<std::string(const std::string&)>&) {
  return page.nameKey;
}

}  // namespace tavix::optionhost
