#include "platform/com/ComRegistry.h"

#include <cctype>

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/ProfileIni.h"
#include "platform/com/ComResult.h"

namespace tavix::com {
namespace {

std::string ClassSection(const std::string& normalId) { return "CLSID\\" + normalId; }

}  // namespace

std::string RegistryFile() {
  const std::string folder = platform::ProgramFolder();
  return folder.empty() ? std::string() : folder + kRegistryFileName;
}

std::string NormalClassId(const std::string& classId) {
  // {8-4-4-4-12 hex digits}
  static constexpr size_t kGroups[] = {8, 4, 4, 4, 12};
  if (classId.size() != 38 || classId.front() != '{' || classId.back() != '}') return {};
  std::string normal = "{";
  size_t at = 1;
  for (size_t g = 0; g < std::size(kGroups); ++g) {
    for (size_t i = 0; i < kGroups[g]; ++i, ++at) {
      const unsigned char c = static_cast<unsigned char>(classId[at]);
      if (!std::isxdigit(c)) return {};
      normal += static_cast<char>(std::toupper(c));
    }
    if (g + 1 < std::size(kGroups)) {
      if (classId[at] != '-') return {};
      normal += '-';
      ++at;
    }
  }
  return normal + "}";
}

std::string LookupClassLibrary(const std::string& classId) {
  const std::string id = NormalClassId(classId);
  const std::string file = RegistryFile();
  if (id.empty() || file.empty()) return {};
  return platform::GetPrivateProfileString(ClassSection(id), "InprocServer32", "", 1024, file);
}

std::string LookupProgId(const std::string& classId) {
  const std::string id = NormalClassId(classId);
  const std::string file = RegistryFile();
  if (id.empty() || file.empty()) return {};
  return platform::GetPrivateProfileString(ClassSection(id), "ProgID", "", 1024, file);
}

}  // namespace tavix::com

using namespace tavix;

extern "C" int32_t TavixRegisterClass(const char* classId, const char* progId, const char* libraryPath) {
  const std::string id = com::NormalClassId(classId ? classId : "");
  if (id.empty() || !libraryPath || !*libraryPath) return com::kE_INVALIDARG;
  const std::string path = libraryPath;
  if (!platform::IsPathInside(path, platform::ModuleFolder())) {
    TAVIX_LOG_WARN("class " + id + " not registered: the library lies outside the module folder: " + path);
    return com::kE_ACCESSDENIED;
  }
  const std::string file = com::RegistryFile();
  const std::string section = "CLSID\\" + id;
  if (file.empty() || !platform::WritePrivateProfileString(section, "InprocServer32", path, file)) {
    TAVIX_LOG_WARN("class " + id + " not registered: cannot write " + file);
    return com::kSELFREG_E_CLASS;
  }
  if (progId && *progId && !platform::WritePrivateProfileString(section, "ProgID", progId, file)) {
    TAVIX_LOG_WARN("class " + id + ": cannot write its ProgID to " + file);
    return com::kSELFREG_E_CLASS;
  }
  return com::kS_OK;
}

extern "C" int32_t TavixUnregisterClass(const char* classId) {
  const std::string id = com::NormalClassId(classId ? classId : "");
  if (id.empty()) return com::kE_INVALIDARG;
  const std::string file = com::RegistryFile();
  if (file.empty()) return com::kSELFREG_E_CLASS;
  if (com::LookupClassLibrary(id).empty() && com::LookupProgId(id).empty()) return com::kS_OK;
  return platform::DeletePrivateProfileSection("CLSID\\" + id, file) ? com::kS_OK : com::kSELFREG_E_CLASS;
}
