#pragma once
// The component registry: class id -> control library, kept in "ComRegistry.ini" of the
// program folder (section "CLSID\<class id>", keys "InprocServer32" and "ProgID"). Only
// libraries inside the module folder are recorded. Class ids are written with braces in
// upper case; lookups ignore case.
#include <cstdint>
#include <string>

#include "platform/com/ComExport.h"

namespace tavix::com {

inline constexpr const char* kRegistryFileName = "ComRegistry.ini";

// The registry file of the current program folder.
TAVIX_COM_API std::string RegistryFile();
// The class id in its stored form ("{...}" in upper case); "" when it is not a class id.
TAVIX_COM_API std::string NormalClassId(const std::string& classId);
// The library recorded for the class id; "" when none.
TAVIX_COM_API std::string LookupClassLibrary(const std::string& classId);
// The ProgID recorded for the class id; "" when none.
TAVIX_COM_API std::string LookupProgId(const std::string& classId);

}  // namespace tavix::com

extern "C" {
// What a control's DllRegisterServer calls for each of its classes: records class id ->
// library path (and the ProgID when not null or empty). S_OK; E_INVALIDARG for a malformed
// class id or an empty path; E_ACCESSDENIED for a library outside the module folder;
// SELFREG_E_CLASS when the registry file cannot be written.
TAVIX_COM_API int32_t TavixRegisterClass(const char* classId, const char* progId, const char* libraryPath);
// Removes the class's record. S_OK (also when there was none); E_INVALIDARG for a malformed
// class id; SELFREG_E_CLASS when the file cannot be written.
TAVIX_COM_API int32_t TavixUnregisterClass(const char* classId);
}
