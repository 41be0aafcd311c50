#pragma once
// The kit of a control library: its class object (it makes the library's controls and
// counts locks), the library object that serves the four registration entry points, and
// the macro that defines those entry points (C linkage, COM's result values) in the one
// source file of the library that names its library object. Registration records class
// id -> library path in the component registry file of the program folder
// ("ComRegistry.ini", section "CLSID\{class id}", key "InprocServer32"), only for a library
// inside the module folder. A class object is handed out for one interface name:
// ControlLibrary's for "IClassFactory" (bare widgets), ClassObjectLibrary's for the one its
// class object names (the control factory of ui/kit/ControlDispatch.h).
#include <dlfcn.h>
#include <strings.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/Log.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ComResult.h"

class QWidget;

namespace tavix::com {

// The class object: makes controls and keeps the library loaded while locked.
// Process-wide; never freed.
class IControlClassObject {
 public:
  virtual ~IControlClassObject() = default;
  // A new control as a child of parent (may be null); null on failure.
  virtual QWidget* CreateInstance(QWidget* parent) = 0;
  virtual void LockServer(bool lock) = 0;
};

// Widget: the control, made as a child of the parent.
template <class Widget>
class ControlClassObject : public IControlClassObject {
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

// DllRegisterServer's part for one class of the library that holds anchor: S_OK,
// SELFREG_E_TYPELIB when the type library is malformed, else SELFREG_E_CLASS for any other
// failure (logged).
inline int32_t RegisterClassOf(const void* anchor, const TavixClassInfo& info, const char* logName) {
  const std::string path = LibraryPathOf(anchor);
  int32_t result = path.empty() ? kSELFREG_E_CLASS : TavixRegisterClassInfo(&info, path.c_str());
  if (result < 0 && result != kSELFREG_E_TYPELIB) result = kSELFREG_E_CLASS;
  if (result < 0) TAVIX_LOG_WARN(std::string(logName) + ": not registered (" + HexResult(result) + ")");
  return result;
}

// One control library: the class id it registers and its control, a widget that counts its
// live instances (Widget::LiveInstances()). Defined once, at namespace scope in the library,
// so that its address lies inside the library.
template <class Widget>
class ControlLibrary {
 public:
  // logName names the control in the log.
  constexpr ControlLibrary(const char* classId, const char* logName) : classId_(classId), logName_(logName) {}

  // DllRegisterServer: records the class under this library's path; S_OK, or
  // SELFREG_E_CLASS when the library lies outside the module folder or the registry file
  // cannot be written.
  int32_t Register() const {
    const TavixClassInfo info{classId_, nullptr, nullptr, kTavixClassControl, 0, nullptr, nullptr};
    return RegisterClassOf(this, info, logName_);
  }
  int32_t Unregister() const { return TavixUnregisterClass(classId_) == kS_OK ? kS_OK : kSELFREG_E_CLASS; }

  // DllGetClassObject: the class object for the library's class id (braces, any case) and
  // the class-factory interface ("IClassFactory", or none named).
  int32_t GetClassObject(const char* classId, const char* interfaceId, void** object) const {
    if (!object) return kE_POINTER;
    *object = nullptr;
    if (!classId || ::strcasecmp(classId, classId_) != 0) return kCLASS_E_CLASSNOTAVAILABLE;
    if (interfaceId && std::string(interfaceId) != kClassFactoryInterface) return kE_NOINTERFACE;
    *object = static_cast<IControlClassObject*>(&TheClassObject());
    return kS_OK;
  }

  // DllCanUnloadNow: S_OK when no control is alive and the class object is not locked,
  // else S_FALSE.
  int32_t CanUnloadNow() const {
    return Widget::LiveInstances() == 0 && TheClassObject().Locks() <= 0 ? kS_OK : kS_FALSE;
  }

 private:
  static ControlClassObject<Widget>& TheClassObject() {
    static auto* object = new ControlClassObject<Widget>;
    return *object;
  }

  const char* classId_;
  const char* logName_;
};

}  // namespace tavix::com

namespace tavix::com {

// A library of one control class described in full (its registration details) whose class
// object is ClassObject: a type with the interface name it serves (ClassObject::kInterface),
// a process-wide instance (ClassObject::Instance()) and ClassObject::CanUnloadNow(). The
// class object is handed out only for that interface name (or none named).
template <class ClassObject>
class ClassObjectLibrary {
 public:
  constexpr ClassObjectLibrary(TavixClassInfo info, const char* logName) : info_(info), logName_(logName) {}

  int32_t Register() const { return RegisterClassOf(this, info_, logName_); }
  int32_t Unregister() const {
    return TavixUnregisterClass(info_.classId) == kS_OK ? kS_OK : kSELFREG_E_CLASS;
  }
  int32_t GetClassObject(const char* classId, const char* interfaceId, void** object) const {
    if (!object) return kE_POINTER;
    *object = nullptr;
    if (!classId || ::strcasecmp(classId, info_.classId) != 0) return kCLASS_E_CLASSNOTAVAILABLE;
    if (interfaceId && std::string(interfaceId) != ClassObject::kInterface) return kE_NOINTERFACE;
    *object = ClassObject::Instance();
    return *object ? kS_OK : kE_FAIL;
  }
  int32_t CanUnloadNow() const { return ClassObject::CanUnloadNow() ? kS_OK : kS_FALSE; }
  const TavixClassInfo& Info() const { return info_; }

 private:
  TavixClassInfo info_;
  const char* logName_;
};

// A library whose control has a property page class: the control is registered first and
// the page only after it; both are removed, the control's failure reported first.
template <class Library>
int32_t RegisterWithPage(const Library& library, const TavixClassInfo& page, const char* pageLogName) {
  const int32_t control = library.Register();
  if (control != kS_OK) return control;
  return RegisterClassOf(&library, page, pageLogName);
}
template <class Library>
int32_t UnregisterWithPage(const Library& library, const TavixClassInfo& page) {
  const int32_t control = library.Unregister();
  const int32_t removed = TavixUnregisterClass(page.classId) == kS_OK ? kS_OK : kSELFREG_E_CLASS;
  return control != kS_OK ? control : removed;
}

}  // namespace tavix::com

#define TAVIX_CONTROL_ENTRY extern "C" __attribute__((visibility("default"))) int32_t

// The four entry points, declared for every control library's users.
TAVIX_CONTROL_ENTRY DllRegisterServer(void);
TAVIX_CONTROL_ENTRY DllUnregisterServer(void);
TAVIX_CONTROL_ENTRY DllGetClassObject(const char* classId, const char* interfaceId, void** object);
TAVIX_CONTROL_ENTRY DllCanUnloadNow(void);

// Defines the four entry points over the library object (a ControlLibrary).
#define TAVIX_CONTROL_LIBRARY_ENTRY_POINTS(library)                                               \
  TAVIX_CONTROL_ENTRY DllRegisterServer(void) { return (library).Register(); }                     \
  TAVIX_CONTROL_ENTRY DllUnregisterServer(void) { return (library).Unregister(); }                 \
  TAVIX_CONTROL_ENTRY DllGetClassObject(const char* classId, const char* interfaceId, void** object) { \
    return (library).GetClassObject(classId, interfaceId, object);                                  \
  }                                                                                                 \
  TAVIX_CONTROL_ENTRY DllCanUnloadNow(void) { return (library).CanUnloadNow(); }

// The same for a library with a property page (see RegisterWithPage).
#define TAVIX_CONTROL_LIBRARY_ENTRY_POINTS_WITH_PAGE(library, page, pageLogName)                       \
  TAVIX_CONTROL_ENTRY DllRegisterServer(void) {                                                     \
    return tavix::com::RegisterWithPage(library, page, pageLogName);                                \
  }                                                                                                 \
  TAVIX_CONTROL_ENTRY DllUnregisterServer(void) { return tavix::com::UnregisterWithPage(library, page); } \
  TAVIX_CONTROL_ENTRY DllGetClassObject(const char* classId, const char* interfaceId, void** object) { \
    return (library).GetClassObject(classId, interfaceId, object);                                  \
  }                                                                                                 \
  TAVIX_CONTROL_ENTRY DllCanUnloadNow(void) { return (library).CanUnloadNow(); }

// The library of one control class with a property page, over the registration constants
// of namespace `space` (kClassId, kProgId, kTypeName, kMiscStatus, kTypeLibId,
// kTypeLibVersion, kPropPageClassId, kPropPageProgId, kPropPageTypeName): its library
// object (a ClassObjectLibrary of ClassObject) and its four entry points. logName, a
// string literal, names the control in the log, and with " property page" its page.
#define TAVIX_CONTROL_LIBRARY_WITH_PAGE(space, ClassObject, logName)                                 \
  namespace space {                                                                                  \
  namespace {                                                                                        \
  constexpr TavixClassInfo kControlInfo{kClassId,    kProgId,    kTypeName,      kTavixClassControl, \
                                        kMiscStatus, kTypeLibId, kTypeLibVersion};                   \
  constexpr TavixClassInfo kPageInfo{kPropPageClassId,        kPropPageProgId, kPropPageTypeName,    \
                                     kTavixClassPropertyPage, 0,               nullptr, nullptr};    \
  constexpr ::tavix::com::ClassObjectLibrary<ClassObject> kLibrary{kControlInfo, logName};           \
  }                                                                                                  \
  }                                                                                                  \
  TAVIX_CONTROL_LIBRARY_ENTRY_POINTS_WITH_PAGE(space::kLibrary, space::kPageInfo, logName " property page")
