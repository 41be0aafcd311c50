#pragma once
// The host control's own texts (pop-up caption, tree names, account messages): English
// keys looked up in section "String" of the language INI the host names. Each control
// keeps its own path.
#include <cstddef>
#include <string>

namespace tavix::optionhost {

inline constexpr size_t kHostTextCapacity = 300;  // at most 299 characters

// The value of the key in section "String" of the file; the key itself when the key is
// empty, the file, section or key is missing, or the value is empty or begins with "0".
std::string GetHostLangText(const std::string& languageIni, const std::string& key);

class CHostTexts {
 public:
  CHostTexts() = default;
  explicit CHostTexts(std::string languageIni) : path_(std::move(languageIni)) {}

  void SetPath(const std::string& languageIni) { path_ = languageIni; }
  const std::string& Path() const { return path_; }
  // GetHostLangText over this control's file.
  std::string Text(const std::string& key) const { return GetHostLangText(path_, key); }

 private:
  std::string path_;
};

}  // namespace tavix::optionhost
