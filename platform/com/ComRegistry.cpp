/*
 * Keeps an ini file that maps class ids to control libraries and reads its records back. A
 * registration checks the class id, the library path and the type library before it touches the
 * file, then replaces the class's section and points the ProgID back at it. Lookups bring the id
 * into the same stored form first, so any letter case finds the section. The file is the only
 * state the calls share, and an empty string stands for a malformed id as well as a missing value.
 */
#include "platform/com/ComRegistry.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>

#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/ProfileIni.h"
#include "platform/com/ComResult.h"

namespace tavix::com {
namespace {

constexpr int kValueCapacity = 1024;

std::string ClassSection(const std::string& normalId) { return "CLSID\\" + normalId; }
std::string ProgIdSection(const std::string& progId) { return "ProgID\\" + progId; }

// The default is "", so callers cannot tell an absent key from an empty one.
std::string Read(const std::string& section, const char* key, const std::string& file) {
  return platform::GetPrivateProfileString(section, key, "", kValueCapacity, file);
}

// With a null buffer realpath allocates its result, which is copied and then freed here. A path
// that cannot be resolved gives "".
std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string text = resolved;
  std::free(resolved);
  return text;
}

// "1.0": digits, one dot, digits.
bool IsVersion(const std::string& text) {
  const size_t dot = text.find('.');
  // Refuses ".5" and "1.", where one side of the dot is empty. In "1.2.3" only the first dot is
  // exempt below, so the second fails the digit test.
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != dot && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

bool HasText(const char* text) { return text && *text; }

}  // namespace

// The file name is appended without a separator, so the program folder has to end in one. Callers
// test for "" before they use the file.
std::string RegistryFile() {
  const std::string folder = platform::ProgramFolder();
  return folder.empty() ? std::string() : folder + kRegistryFileName;
}

std::string NormalClassId(const std::string& classId) {
  // {8-4-4-4-12 hex digits}
  static constexpr size_t kGroups[] = {8, 4, 4, 4, 12};
  // 38 is 32 digits, 4 hyphens and 2 braces. With the length fixed, the walk below stays inside
  // the string: the first group takes positions 1 to 8, its hyphen is at 9, and the last group
  // ends at 36, just before the closing brace.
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

std::string CheckLibraryPath(const std::string& path, std::string* reason) {
  auto refuse = [reason](const std::string& why) {
    if (reason) *reason = why;
    return std::string();
  };
  if (path.empty()) return refuse("no library named");
  if (path[0] != '/') return refuse("not an absolute path: " + path);
  // Links and ".." are resolved before the folder test, so a link inside the module folder that
  // leads out of it is judged by its target.
  const std::string real = RealPath(path);
  if (real.empty()) return refuse("no such file: " + path);
  struct stat info {};
  if (::stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return refuse("not a regular file: " + path);
  std::string folder = RealPath(platform::ModuleFolder());
  if (folder.empty()) return refuse("the module folder is unknown");
  // The closing slash makes the prefix test stop at a folder boundary: without it
  // "/opt/modules2/a.so" would pass for the folder "/opt/modules".
  if (folder.back() != '/') folder += '/';
  if (real.size() <= folder.size() || real.compare(0, folder.size(), folder) != 0) {
    return refuse("outside the module folder: " + path + (real != path ? " (" + real + ")" : std::string()));
  }
  if (reason) reason->clear();
  return real;
}

std::string LookupClassLibrary(const std::string& classId) {
  const std::string id = NormalClassId(classId);
  const std::string file = RegistryFile();
  if (id.empty() || file.empty()) return {};
  return Read(ClassSection(id), "InprocServer32", file);
}

std::string LookupProgId(const std::string& classId) {
  const std::string id = NormalClassId(classId);
  const std::string file = RegistryFile();
  if (id.empty() || file.empty()) return {};
  return Read(ClassSection(id), "ProgID", file);
}

ClassDetails LookupClass(const std::string& classId) {
  ClassDetails details;
  details.classId = NormalClassId(classId);
  const std::string file = RegistryFile();
  // The result still carries the normal class id when only the registry file is unknown; Found()
  // is false either way.
  if (details.classId.empty() || file.empty()) return details;
  const std::string section = ClassSection(details.classId);
  details.library = Read(section, "InprocServer32", file);
  details.progId = Read(section, "ProgID", file);
  details.typeName = Read(section, "TypeName", file);
  details.kind = Read(section, "Kind", file);
  // Base 10 matches the std::to_string used when recording. A missing value, as for a property
  // page, reads as 0.
  details.miscStatus = static_cast<uint32_t>(std::strtoul(Read(section, "MiscStatus", file).c_str(), nullptr, 10));
  details.threadingModel = Read(section, "ThreadingModel", file);
  details.typeLib = Read(section, "TypeLib", file);
  details.typeLibVersion = Read(section, "Version", file);
  return details;
}

std::string LookupClassOfProgId(const std::string& progId) {
  const std::string file = RegistryFile();
  if (progId.empty() || file.empty()) return {};
  // The stored id is normalized again, so a hand-edited entry in lower case still compares equal
  // and a malformed one gives "".
  return NormalClassId(Read(ProgIdSection(progId), "CLSID", file));
}

}  // namespace tavix::com

using namespace tavix;

extern "C" int32_t TavixRegisterClassInfo(const TavixClassInfo* info, const char* libraryPath) {
  if (!info) return com::kE_INVALIDARG;
  const std::string id = com::NormalClassId(info->classId ? info->classId : "");
  if (id.empty() || !com::HasText(libraryPath)) return com::kE_INVALIDARG;
  const std::string path = libraryPath;
  std::string reason;
  // Only the verdict is used: the file records the path as the caller gave it, and loading
  // resolves and checks it anew.
  if (com::CheckLibraryPath(path, &reason).empty()) {
    TAVIX_LOG_WARN("class " + id + " not registered: " + reason);
    return com::kE_ACCESSDENIED;
  }
  std::string typeLib;
  if (com::HasText(info->typeLibId)) {
    typeLib = com::NormalClassId(info->typeLibId);
    // A null version counts as malformed here, so the version is known to be non-null wherever
    // typeLib is not empty, which the value table below depends on.
    if (typeLib.empty() || !com::IsVersion(info->typeLibVersion ? info->typeLibVersion : "")) {
      TAVIX_LOG_WARN("class " + id + " not registered: malformed type library " + info->typeLibId);
      return com::kSELFREG_E_TYPELIB;
    }
  }
  const std::string file = com::RegistryFile();
  const std::string section = com::ClassSection(id);
  const bool control = info->kind == kTavixClassControl;
  // Empty texts mark values that are not written. A control with status 0 still gets "0", while a
  // kind other than control is recorded as a property page without a status.
  struct Value {
    const char* key;
    std::string text;
  } values[] = {
      {"InprocServer32", path},
      {"ProgID", com::HasText(info->progId) ? info->progId : ""},
      {"TypeName", com::HasText(info->typeName) ? info->typeName : ""},
      {"Kind", control ? "Control" : "PropertyPage"},
      {"MiscStatus", control ? std::to_string(info->miscStatus) : ""},
      {"ThreadingModel", "Apartment"},
      {"TypeLib", typeLib},
      {"Version", typeLib.empty() ? "" : info->typeLibVersion},
  };
  // The old section goes first because empty values are skipped below: a class registered again
  // without a type library would otherwise keep its former one.
  bool written = !file.empty() && platform::DeletePrivateProfileSection(section, file);
  for (const Value& value : values) {
    if (!written) break;
    if (!value.text.empty()) written = platform::WritePrivateProfileString(section, value.key, value.text, file);
  }
  // The ProgID's link is written last, so it is made only once the class section it leads to is
  // complete.
  if (written && com::HasText(info->progId)) {
    written = platform::WritePrivateProfileString(com::ProgIdSection(info->progId), "CLSID", id, file);
  }
  if (!written) {
    TAVIX_LOG_WARN("class " + id + " not registered: cannot write " + file);
    return com::kSELFREG_E_CLASS;
  }
  return com::kS_OK;
}

extern "C" int32_t TavixRegisterClass(const char* classId, const char* progId, const char* libraryPath) {
  const TavixClassInfo info{classId, progId, nullptr, kTavixClassControl, 0, nullptr, nullptr};
  return TavixRegisterClassInfo(&info, libraryPath);
}

extern "C" int32_t TavixUnregisterClass(const char* classId) {
  const std::string id = com::NormalClassId(classId ? classId : "");
  if (id.empty()) return com::kE_INVALIDARG;
  const std::string file = com::RegistryFile();
  if (file.empty()) return com::kSELFREG_E_CLASS;
  // Read before anything is deleted, since the ProgID is known only from the class's own section.
  const std::string progId = com::LookupProgId(id);
  bool removed = true;
  // Another class may have taken over the ProgID since; its link then names that class and is left
  // alone.
  if (!progId.empty() && com::LookupClassOfProgId(progId) == id) {
    removed = platform::DeletePrivateProfileSection(com::ProgIdSection(progId), file);
  }
  const std::string section = com::ClassSection(id);
  // A class without a section counts as removed. If the ProgID's section could not be deleted, the
  // class section stays, so a repeated call can still find the ProgID.
  if (removed && !platform::GetPrivateProfileKeys(section, file).empty()) {
    removed = platform::DeletePrivateProfileSection(section, file);
  }
  return removed ? com::kS_OK : com::kSELFREG_E_CLASS;
}
