#include "sdk/vistagrid/VistagridEntry.h"

#include <string>

#include "platform/Log.h"
#include "platform/com/ControlEntry.h"
#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/VistagridIds.h"

namespace tavix::vistagrid {
namespace {

using ClassObject = com::ControlClassObject<IVistagridClassObject, CVistagrid>;

ClassObject& TheClassObject() {
  static ClassObject* object = new ClassObject;
  return *object;
}

// An address inside this library that no other library can interpose.
int g_anchor = 0;

}  // namespace
}  // namespace tavix::vistagrid

using namespace tavix::vistagrid;

extern "C" int32_t DllRegisterServer(void) {
  const int32_t result = tavix::com::RegisterControlLibrary(&g_anchor, kVistagridClassId);
  if (result < 0) TAVIX_LOG_WARN("video grid: not registered (" + std::to_string(result) + ")");
  return result;
}

extern "C" int32_t DllUnregisterServer(void) { return TavixUnregisterClass(kVistagridClassId); }

extern "C" int32_t DllGetClassObject(const char* classId, const char* interfaceId, void** object) {
  return tavix::com::GetControlClassObject<IVistagridClassObject>(classId, interfaceId, kVistagridClassId, &TheClassObject(),
                                                               object);
}

extern "C" int32_t DllCanUnloadNow(void) {
  return CVistagrid::LiveInstances() == 0 && TheClassObject().Locks() <= 0 ? kS_OK : kS_FALSE;
}
