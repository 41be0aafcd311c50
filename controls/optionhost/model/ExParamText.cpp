/*
 * Reads and builds the "key[:]value" parameter text, and adds helpers for a shifted user name and
 * for paths beside the running library. Parse sorts a text into a bare address or a list of
 * entries, and Get and AddEntry both depend on the form it found. AddEntry does not edit the
 * entries: it builds a longer text and parses it again, so text and entries stay in step.
 */
#include "controls/optionhost/model/ExParamText.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>

#include "ui/base/CTextSplitter.h"

namespace tavix::optionhost {

namespace {

std::string Trimmed(const std::string& text) {
  constexpr const char* kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool SameKey(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void CExParamText::Parse(const std::string& text) {
  text_ = text;
  // The form is judged on the trimmed text, so blanks before the prefix do no harm, while Text()
  // still returns the text exactly as given.
  trimmed_ = Trimmed(text);
  entries_.clear();
  paramForm_ = trimmed_.rfind(kExParamPrefix, 0) == 0;
  if (!paramForm_) return;
  std::string body = trimmed_.substr(std::char_traits<char>::length(kExParamPrefix));
  // Trimming took away the final line end; putting it back makes the last line end like the
  // others.
  if (!EndsWith(body, kExParamLineEnd)) body += kExParamLineEnd;
  CTextSplitter lines;
  lines.SetSeparator(kExParamLineEnd);
  lines.Split(body);
  for (const std::string& line : lines.Tokens()) {
    // The value is the rest after the first separator, so a value may hold one itself.
    const size_t at = line.find(kExParamSeparator);
    if (at == std::string::npos) continue;
    std::string key = Trimmed(line.substr(0, at));
    // "Key[:]a[:]b" gives the key "Key" and the value "a[:]b". An empty value is kept in the
    // entries; Get is what passes over it.
    std::string value = Trimmed(line.substr(at + std::char_traits<char>::length(kExParamSeparator)));
    if (key.empty()) continue;
    entries_.emplace_back(std::move(key), std::move(value));
  }
}

std::string CExParamText::Get(const std::string& key) const {
  if (!paramForm_) return SameKey(key, "IP") ? trimmed_ : std::string();
  // Walking backwards makes the last non-empty value win: after "A[:]1" and then "A[:]", the
  // answer for "a" is still "1".
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (!it->second.empty() && SameKey(it->first, key)) return it->second;
  }
  return {};
}

// An entry with the same key is not replaced. The new line goes to the end, where Get meets it
// first, so it overrides the older one unless its value is empty.
std::string CExParamText::AddEntry(const std::string& entry) {
  if (!paramForm_) return text_;
  std::string body = trimmed_.substr(std::char_traits<char>::length(kExParamPrefix));
  if (!EndsWith(body, kExParamLineEnd)) body += kExParamLineEnd;
  body += Trimmed(entry);
  body += kExParamLineEnd;
  Parse(kExParamPrefix + body);
  return text_;
}

std::string ExParamEntry(const std::string& key, const std::string& value) {
  return key + kExParamSeparator + value;
}

std::string DeviceWindowParamText(const std::string& address, const std::string& ruleIniPath) {
  return std::string(kExParamPrefix) + ExParamEntry("IP", address) + kExParamLineEnd +
         ExParamEntry("IniFile", ruleIniPath) + kExParamLineEnd;
}

std::string ShiftUserName(const std::string& name) {
  std::string shifted = name.substr(0, std::min(name.size(), kUserNameMaxChars));
  const auto shift = [](char c) {
    // Going through unsigned char makes the sum wrap whatever the sign of char: 0xFC becomes 0x03.
    return static_cast<char>(static_cast<unsigned char>(static_cast<unsigned char>(c) + kUserNameShift));
  };
  constexpr size_t kField = 8;
  if (shifted.size() < kField) {
    // "admin" becomes "hktpu" followed by three bytes of value 7, since the padding is shifted
    // too. From 8 bytes on only the first changes: "operator" becomes "vperator".
    shifted.resize(kField, '\0');
    for (char& c : shifted) c = shift(c);
  } else {
    shifted[0] = shift(shifted[0]);
  }
  return shifted;
}

std::string ResolveModulePath(const std::string& path, const std::string& moduleFolder) {
  const std::string trimmed = Trimmed(path);
  if (!trimmed.empty() && trimmed[0] == '/') return trimmed;
  std::string folder = moduleFolder;
  // Replacing an empty folder first also keeps back() below from being called on an empty string.
  if (folder.empty()) folder = "./";
  if (folder.back() != '/') folder += '/';
  return folder + trimmed;
}

std::string OwnModuleFolder() {
  Dl_info info{};
  // The address of this very function lets dladdr name the module that contains it, which may be a
  // library rather than the program.
  if (dladdr(reinterpret_cast<const void*>(&OwnModuleFolder), &info) == 0 || info.dli_fname == nullptr) {
    return "./";
  }
  const std::string file = info.dli_fname;
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return "./";
  return file.substr(0, slash + 1);
}

}  // namespace tavix::optionhost
