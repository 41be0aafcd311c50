#pragma once
// What a control library's entry points share: its class object (it makes the control's
// widgets and counts locks), the library's own path for registration, and the class
// object handed out for the library's class id and the class-factory interface.
#include <dlfcn.h>
#include <strings.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/com/ComRegistry.h"
#include "platform/com/ComResult.h"

class QWidget;

namespace tavix::com {

// Interface: the library's class-object interface (CreateInstance, LockServer);
// Widget: the control, made as a child of the parent.
template <class Interface, class Widget>
class ControlClassObject : public Interface {
 public:
  QWidget* CreateInstance(QWidget* parent) override { return new Widget(parent); }
  void LockServer(bool lock) override { locks_ += lock ? 1 : -1; }
  int Locks() const { return locks_.load(); }

 private:
  std::atomic<int> locks_{0};
};

// The path of the library that holds the address ("" when unknown).
inline std::string LibraryPathOf(const void* anchor) {
  Dl_info info{};
  if (::dladdr(anchor, &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

// DllRegisterServer of the library that holds the anchor: records its class.
inline int32_t RegisterControlLibrary(const void* anchor, const char* classId) {
  const std::string path = LibraryPathOf(anchor);
  if (path.empty()) return kE_ACCESSDENIED;
  return TavixRegisterClass(classId, nullptr, path.c_str());
}

// DllGetClassObject: the class object for the library's class id (braces, any case) and the
// class-factory interface (or none named).
template <class Interface>
int32_t GetControlClassObject(const char* classId, const char* interfaceId, const char* ownClassId,
                              Interface* classObject, void** object) {
  if (!object) return kE_POINTER;
  *object = nullptr;
  if (!classId || ::strcasecmp(classId, ownClassId) != 0) return kCLASS_E_CLASSNOTAVAILABLE;
  if (interfaceId && std::string(interfaceId) != kClassFactoryInterface) return kE_NOINTERFACE;
  *object = classObject;
  return kS_OK;
}

}  // namespace tavix::com
