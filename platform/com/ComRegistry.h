#pragma once
// The component registry: class id -> control library and the class's details, kept in
// "ComRegistry.ini" of the program folder. Per class the section "CLSID\<class id>" holds
// "InprocServer32" (the library), "ProgID", "TypeName", "Kind" (Control or PropertyPage),
// "MiscStatus", "ThreadingModel", "TypeLib" and "Version"; the section "ProgID\<ProgID>"
// holds "CLSID". Class ids are written with braces in upper case; lookups ignore case.
//
// The file is the operator's to edit, so no library path is trusted: recording and loading
// both take a library only as an absolute path that, with every link resolved, is a
// regular file inside the module folder (CheckLibraryPath).
#include <cstdint>
#include <string>

#include "platform/com/ComExport.h"

namespace tavix::com {

inline constexpr const char* kRegistryFileName = "ComRegistry.ini";

// The registry file of the current program folder.
TAVIX_COM_API std::string RegistryFile();
// The class id in its stored form ("{...}" in upper case); "" when it is not a class id.
TAVIX_COM_API std::string NormalClassId(const std::string& classId);

// The one check of a control library's path: absolute, links resolved, a regular file
// strictly inside the module folder (also resolved). The resolved path, or "" with the
// reason (for the log) when refused. A bare name is refused, never searched for.
TAVIX_COM_API std::string CheckLibraryPath(const std::string& path, std::string* reason = nullptr);

// What the registry keeps of a class.
struct ClassDetails {
  std::string classId;  // normal form
  std::string library;  // as recorded; not checked
  std::string progId;
  std::string typeName;
  std::string kind;  // "Control", "PropertyPage" or ""
  uint32_t miscStatus = 0;
  std::string threadingModel;
  std::string typeLib;
  std::string typeLibVersion;
  bool Found() const { return !library.empty(); }
};

// The library recorded for the class id; "" when none.
TAVIX_COM_API std::string LookupClassLibrary(const std::string& classId);
// The ProgID recorded for the class id; "" when none.
TAVIX_COM_API std::string LookupProgId(const std::string& classId);
// Everything recorded for the class id (Found() false when it has no library).
TAVIX_COM_API ClassDetails LookupClass(const std::string& classId);
// The class recorded for a ProgID (compared without case); "" when none.
TAVIX_COM_API std::string LookupClassOfProgId(const std::string& progId);

}  // namespace tavix::com

extern "C" {

// A class as a library's DllRegisterServer describes it.
struct TavixClassInfo {
  const char* classId;
  const char* progId;          // null or "": none
  const char* typeName;        // the user type name; null or "": none
  int32_t kind;                // kTavixClassControl or kTavixClassPropertyPage
  uint32_t miscStatus;         // OLE's misc status flags (controls only)
  const char* typeLibId;       // null or "": no type library
  const char* typeLibVersion;  // "1.0"
};
enum { kTavixClassControl = 0, kTavixClassPropertyPage = 1 };

// Records a class with all its details under the library path. S_OK; E_INVALIDARG for a
// malformed class id or no path; E_ACCESSDENIED for a library that CheckLibraryPath
// refuses; SELFREG_E_TYPELIB for a malformed type library id or version; SELFREG_E_CLASS
// when the registry file cannot be written.
TAVIX_COM_API int32_t TavixRegisterClassInfo(const TavixClassInfo* info, const char* libraryPath);
// The same with a ProgID only (apartment-threaded control, no type library).
TAVIX_COM_API int32_t TavixRegisterClass(const char* classId, const char* progId, const char* libraryPath);
// Removes the class's record and the record of its ProgID. S_OK (also when there was
// none); E_INVALIDARG for a malformed class id; SELFREG_E_CLASS when the file cannot be
// written.
TAVIX_COM_API int32_t TavixUnregisterClass(const char* classId);
}
