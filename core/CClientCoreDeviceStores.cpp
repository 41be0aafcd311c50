/*
 * Gives a device store its SDK binding, wait time, device limit and type rules from the core's
 * parts and configuration; the host probe is set just when the core was given one.
 */
#include "config/CClientConfig.h"
#include "core/CClientCore.h"

namespace tavix {

void CClientCore::PrepareDeviceStore(CDeviceManager& store) {
  store.SetNetSdkApi(parts_.netSdk);
  if (parts_.hostProbe != nullptr) store.SetHostProbe(parts_.hostProbe);
  store.SetProgramFolder(config_.ProgramDir);
  store.SetSdkWaitTime(timeouts_.words[0]);
  store.SetMaxDevices(config_.DevMaxCount);
  store.SetManufactureType(config_.SpecialSettings.ManufactureType);
  store.SetRefusedVersions(config_.SpecialSettings.NotSupportedDevVerList);
  store.SetDonotRealMonitorDevTypes(config_.SpecialSettings.DonotRealMonitorDevType);
}

}  // namespace tavix
