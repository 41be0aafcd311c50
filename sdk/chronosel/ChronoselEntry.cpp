#include "sdk/chronosel/ChronoselEntry.h"

#include <dlfcn.h>
#include <strings.h>

#include <atomic>
#include <string>

#include "platform/Log.h"
#include "platform/com/ComRegistry.h"
#include "sdk/chronosel/CChronosel.h"
#include "sdk/chronosel/ChronoselIds.h"

namespace tavix::chronosel {
namespace {

class ClassObject : public IChronoselClassObject {
 public:
  QWidget* CreateInstance(QWidget* parent) override { return new CChronosel(parent); }
  void LockServer(bool lock) override { locks_ += lock ? 1 : -1; }
  int Locks() const { return locks_.load(); }

 private:
  std::atomic<int> locks_{0};
};

ClassObject& TheClassObject() {
  static ClassObject* object = new ClassObject;
  return *object;
}

// An address inside this library that no other library can interpose.
int g_anchor = 0;

std::string LibraryPath() {
  Dl_info info{};
  if (::dladdr(&g_anchor, &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}


}  // namespace
}  // namespace tavix::chronosel

using namespace tavix::chronosel;

extern "C" int32_t DllRegisterServer(void) {
  const std::string path = LibraryPath();
  if (path.empty()) {
    TAVIX_LOG_WARN("day bar: not registered, the library's path is unknown");
    return kE_ACCESSDENIED;
  }
  return TavixRegisterClass(kChronoselClassId, nullptr, path.c_str());
}

extern "C" int32_t DllUnregisterServer(void) { return TavixUnregisterClass(kChronoselClassId); }

extern "C" int32_t DllGetClassObject(const char* classId, const char* interfaceId, void** object) {
  if (!object) return kE_POINTER;
  *object = nullptr;
  if (!classId || ::strcasecmp(classId, kChronoselClassId) != 0) return kCLASS_E_CLASSNOTAVAILABLE;
  if (interfaceId && std::string(interfaceId) != kClassFactoryInterface) return kE_NOINTERFACE;
  *object = static_cast<IChronoselClassObject*>(&TheClassObject());
  return kS_OK;
}

extern "C" int32_t DllCanUnloadNow(void) {
  return CChronosel::LiveInstances() == 0 && TheClassObject().Locks() <= 0 ? kS_OK : kS_FALSE;
}
