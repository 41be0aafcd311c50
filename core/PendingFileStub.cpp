// TEMPORARY: stands in for the device file until that work is merged; deleted then.
#include "core/CDeviceManager.h"

namespace tavix {

int CDeviceManager::SaveToXml(const std::string&) { return 0; }
int CDeviceManager::UpdateDeviceInFile(int id) { return GetDevice(id).id == 0 ? -1 : 0; }

}  // namespace tavix
