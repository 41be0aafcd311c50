#include "sdk/chronosel/ChronoselEntry.h"

#include <string>

#include "platform/Log.h"
#include "platform/com/ControlEntry.h"
#include "sdk/chronosel/CChronosel.h"
#include "sdk/chronosel/ChronoselIds.h"

namespace tavix::chronosel {
namespace {

using ClassObject = com::ControlClassObject<IChronoselClassObject, CChronosel>;

ClassObject& TheClassObject() {
  static ClassObject* object = new ClassObject;
  return *object;
}

// An address inside this library that no other library can interpose.
int g_anchor = 0;

}  // namespace
}  // namespace tavix::chronosel

using namespace tavix::chronosel;

extern "C" int32_t DllRegisterServer(void) {
  const int32_t result = tavix::com::RegisterControlLibrary(&g_anchor, kChronoselClassId);
  if (result < 0) TAVIX_LOG_WARN("day bar: not registered (" + std::to_string(result) + ")");
  return result;
}

extern "C" int32_t DllUnregisterServer(void) { return TavixUnregisterClass(kChronoselClassId); }

extern "C" int32_t DllGetClassObject(const char* classId, const char* interfaceId, void** object) {
  return tavix::com::GetControlClassObject<IChronoselClassObject>(classId, interfaceId, kChronoselClassId, &TheClassObject(),
                                                               object);
}

extern "C" int32_t DllCanUnloadNow(void) {
  return CChronosel::LiveInstances() == 0 && TheClassObject().Locks() <= 0 ? kS_OK : kS_FALSE;
}
