/*
 * Holds three strings in function-local statics, which are built on first use, and answers text
 * and folder queries from them. GetControlFolder falls back to the program folder while nothing is
 * set, and GetMapsFolder builds on it and calls MakeDirectories before returning. There is no
 * locking, so setters and getters must run on the same thread.
 */
#include "controls/atlaseditor/model/EditorTexts.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/Folders.h"
#include "platform/ProfileIni.h"

namespace tavix::atlaseditor {
namespace {

std::string& LangFile() {
  static std::string text;
  return text;
}
std::string& MapsFolder() {
  static std::string text;
  return text;
}
std::string& ControlFolder() {
  static std::string text;
  return text;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetLangFile(const std::string& path) { LangFile() = path; }
std::string GetLangFile() { return LangFile(); }

std::string LoadLangText(const std::string& key) {
  if (LangFile().empty()) return key;
  const std::string value = platform::GetPrivateProfileString("String", key, key, 300, LangFile());
  return value.empty() ? key : value;
}

void SetMapsFolder(const char* folder) { MapsFolder() = folder ? folder : ""; }

void SetControlFolder(const std::string& folder) {
  ControlFolder() = folder;
  if (!folder.empty() && folder.back() != '/') ControlFolder() += '/';
}

std::string GetControlFolder() {
  // The default is worked out on each call and not stored, so a later SetControlFolder still takes
  // over.
  if (ControlFolder().empty()) {
    const std::string program = platform::ProgramFolder();
    if (!program.empty()) return program + "atlaseditor/";
  }
  return ControlFolder();
}

std::string GetMapsFolder(bool useOwn) {
  const std::string folder = useOwn ? GetControlFolder() + "maps/" : MapsFolder();
  if (!folder.empty()) MakeDirectories(folder.c_str());
  return folder;
}

int MakeDirectories(const char* path) {
  if (!path || !*path) return 0;
  std::string text = path;
  if (IsFolder(text)) return 1;
  if (text.back() != '/') text += '/';
  // Starting at index 1 skips the root slash: "/a/b/" yields the prefixes "/a" and "/a/b".
  for (size_t at = text.find('/', 1); at != std::string::npos; at = text.find('/', at + 1)) {
    const std::string prefix = text.substr(0, at);
    if (IsFolder(prefix)) continue;
    // EEXIST counts as success when another process made the folder after the check above.
    if (::mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolder(prefix))) return 0;
  }
  return 1;
}

}  // namespace tavix::atlaseditor
