#pragma once
// The host's parameter text: "Exparam[]=" followed by lines "key[:]value" separated by
// "\r\n", or a bare device address. Also the user-name shift of one OEM variant and the
// resolution of paths relative to the control's own library.
#include <string>
#include <utility>
#include <vector>

namespace tavix::optionhost {

inline constexpr const char* kExParamPrefix = "Exparam[]=";
inline constexpr const char* kExParamSeparator = "[:]";
inline constexpr const char* kExParamLineEnd = "\r\n";

class CExParamText {
 public:
  CExParamText() = default;
  explicit CExParamText(const std::string& text) { Parse(text); }

  // Takes a new text. In parameter form when, trimmed, it begins with "Exparam[]="
  // (case-sensitive); otherwise the trimmed text is the device address.
  void Parse(const std::string& text);
  bool IsParamForm() const { return paramForm_; }

  // The value of the key, matched without case; lines with an empty value do not count
  // and the last matching line wins; a missing key gives the empty text. A bare text
  // answers "IP" with the whole trimmed text and every other key with the empty text.
  std::string Get(const std::string& key) const;

  // Adds an entry (a "key[:]value" line, trimmed) to a text in parameter form and gives
  // back the new text, which this object then holds; a bare text is given back unchanged.
  std::string AddEntry(const std::string& entry);

  // The text as last given or as AddEntry made it.
  const std::string& Text() const { return text_; }
  // The lines read, in text order: key and value, both trimmed.
  const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

 private:
  std::string text_;
  std::string trimmed_;
  bool paramForm_ = false;
  std::vector<std::pair<std::string, std::string>> entries_;
};

// "key[:]value".
std::string ExParamEntry(const std::string& key, const std::string& value);
// The text the device configuration window hands over with a taken-over login:
// "Exparam[]=IP[:]<address>\r\nIniFile[:]<rule INI path>\r\n".
std::string DeviceWindowParamText(const std::string& address, const std::string& ruleIniPath);

// The shift the devices of the "Brivaro" OEM variant expect on each user-name byte.
inline constexpr unsigned char kUserNameShift = 7;
inline constexpr size_t kUserNameMaxChars = 31;
// The name as that variant sends it: cut to 31 bytes; a name of fewer than 8 bytes is
// padded with NUL bytes to 8 and every byte of the 8 is shifted; a longer name keeps its
// bytes but the first, which is shifted. Bytes wrap at 256.
std::string ShiftUserName(const std::string& name);

// The path with blanks trimmed; an absolute one (beginning with "/") as it is, any other
// one under moduleFolder, so an empty path gives the folder itself (with its final "/").
std::string ResolveModulePath(const std::string& path, const std::string& moduleFolder);
// The folder (with a final "/") of the shared library or program that holds this code;
// the current folder's "./" when it cannot be told.
std::string OwnModuleFolder();

}  // namespace tavix::optionhost
